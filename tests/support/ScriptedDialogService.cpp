// Scripted dialog service: queued answers and a record of the boxes shown.
#include "ScriptedDialogService.h"

#include <algorithm>

// take() hands answers out first in, first out, whatever kind of box asks, so a test queues them
// in the order the code will show its boxes.
void ScriptedDialogService::answerYes() {
    m_answers.append({AnswerKind::Yes, {}});
}

void ScriptedDialogService::answerNo() {
    m_answers.append({AnswerKind::No, {}});
}

// The same text answers an input box or a file dialog; for a file dialog it is the file name
// returned.
void ScriptedDialogService::answerText(const QString& text) {
    m_answers.append({AnswerKind::Text, text});
}

void ScriptedDialogService::answerCancel() {
    m_answers.append({AnswerKind::Cancel, {}});
}

// One entry per recorded box, message boxes included; for a file dialog this is its folder.
QStringList ScriptedDialogService::texts() const {
    QStringList result;
    for (const Shown& s : m_shown)
        result << s.text;
    return result;
}

QStringList ScriptedDialogService::captions() const {
    QStringList result;
    for (const Shown& s : m_shown)
        result << s.caption;
    return result;
}

// The errors go too, so a test checks errors() before clearing.
void ScriptedDialogService::clear() {
    m_shown.clear();
    m_answers.clear();
    m_errors.clear();
}

std::optional<ScriptedDialogService::Answer>
ScriptedDialogService::take(const QString& what, std::initializer_list<AnswerKind> accepted) {
    // An empty queue records a problem, and the box is answered No or Cancel.
    if (m_answers.isEmpty()) {
        m_errors << QStringLiteral("no answer queued for ") + what;
        return std::nullopt;
    }
    // The answer leaves the queue even when its kind is wrong, so a misplaced answer is lost
    // rather than kept for a later box. Example: Yes is queued and an input box comes first; Yes
    // is dropped, an error is recorded, and the box returns Cancel.
    const Answer answer = m_answers.takeFirst();
    if (std::find(accepted.begin(), accepted.end(), answer.kind) == accepted.end()) {
        m_errors << QStringLiteral("wrong kind of answer queued for ") + what;
        return std::nullopt;
    }
    return answer;
}

void ScriptedDialogService::message(const QString& text, const QString& caption, Icon icon) {
    // Message boxes take nothing from the queue, so queued answers wait for the next question.
    m_shown.append({Kind::Message, caption, text, {}, icon});
}

bool ScriptedDialogService::askYesNo(const QString& text, const QString& caption) {
    // The box is recorded before its answer is taken, so shown() lists it even when no answer
    // fits.
    m_shown.append({Kind::YesNo, caption, text, {}, Icon::None});
    const auto answer = take(QStringLiteral("question \"%1\"").arg(text), {AnswerKind::Yes, AnswerKind::No});
    // A missing or wrong answer reads as No.
    return answer && answer->kind == AnswerKind::Yes;
}

// Shared by input boxes and file dialogs: record the box, then take a Text or Cancel answer.
// Cancel and any problem both give nullopt.
std::optional<QString> ScriptedDialogService::textAnswer(const Shown& shown) {
    m_shown.append(shown);
    const auto answer =
        take(QStringLiteral("dialog \"%1\"").arg(shown.caption), {AnswerKind::Text, AnswerKind::Cancel});
    if (!answer || answer->kind == AnswerKind::Cancel)
        return std::nullopt;
    return answer->text;
}

std::optional<QString> ScriptedDialogService::inputText(const QString& caption, const QString& prompt,
                                                        const QString& text) {
    return textAnswer({Kind::Input, caption, prompt, text, Icon::None});
}

QString ScriptedDialogService::openFileName(const QString& caption, const QString& folder,
                                            const QString& filter) {
    // Cancel becomes an empty file name, the same result as an answerText with empty text.
    return textAnswer({Kind::OpenFile, caption, folder, filter, Icon::None}).value_or(QString());
}

QString ScriptedDialogService::saveFileName(const QString& caption, const QString& folder,
                                            const QString& filter) {
    return textAnswer({Kind::SaveFile, caption, folder, filter, Icon::None}).value_or(QString());
}
