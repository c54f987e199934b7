// A dialog service for tests: answers questions, input boxes and file dialogs from a queue of scripted
// answers and records every box shown (kind, caption, text), so GUI tests run without a user.
#pragma once

#include "DialogService.h"

#include <QList>
#include <QStringList>

//! Answers from a queue and records what was shown. Message boxes need no answer.
class ScriptedDialogService : public DialogService {
public:
    //! What a recorded box was.
    enum class Kind { Message, YesNo, Input, OpenFile, SaveFile };

    //! One box as it was shown.
    struct Shown {
        Kind kind = Kind::Message; //!< the kind of box
        QString caption;           //!< its caption
        QString text;              //!< message text, question, input prompt, or the file dialog's folder
        QString value;             //!< input box: the text offered for editing; file dialogs: the filter
        Icon icon = Icon::None;    //!< message boxes: the icon
    };

    //! Queues the answer Yes for the next Yes/No question.
    void answerYes();
    //! Queues the answer No for the next Yes/No question.
    void answerNo();
    //! Queues OK with this text for the next input box, or this file for the next file dialog.
    void answerText(const QString& text);
    //! Queues Cancel for the next input box or file dialog.
    void answerCancel();

    //! Every box shown, in order.
    [[nodiscard]] const QList<Shown>& shown() const { return m_shown; }
    //! The texts of all boxes shown, in order.
    [[nodiscard]] QStringList texts() const;
    //! The captions of all boxes shown, in order.
    [[nodiscard]] QStringList captions() const;
    //! Answers queued and not yet used.
    [[nodiscard]] qsizetype pendingAnswers() const { return m_answers.size(); }
    //! Problems met: a question with no answer queued, or an answer of the wrong kind. A question without
    //! a fitting answer is answered No / Cancel.
    [[nodiscard]] const QStringList& errors() const { return m_errors; }
    //! Forgets what was shown, the queued answers and the problems.
    void clear();

    void message(const QString& text, const QString& caption, Icon icon) override;
    bool askYesNo(const QString& text, const QString& caption) override;
    std::optional<QString> inputText(const QString& caption, const QString& prompt,
                                     const QString& text) override;
    QString openFileName(const QString& caption, const QString& folder, const QString& filter) override;
    QString saveFileName(const QString& caption, const QString& folder, const QString& filter) override;

private:
    enum class AnswerKind { Yes, No, Text, Cancel };
    struct Answer {
        AnswerKind kind;
        QString text;
    };

    //! Takes the next answer if it is one of the accepted kinds; otherwise records a problem.
    std::optional<Answer> take(const QString& what, std::initializer_list<AnswerKind> accepted);
    std::optional<QString> textAnswer(const Shown& shown);

    QList<Shown> m_shown;    //!< boxes shown
    QList<Answer> m_answers; //!< queued answers
    QStringList m_errors;    //!< problems met
};
