// The one replaceable service through which the program shows message boxes, Yes/No questions, input boxes
// and file dialogs. The program uses the Qt implementation; tests install a ScriptedDialogService that
// answers from a queue and records what was shown.
#pragma once

#include <QString>

#include <optional>

//! Shows modal boxes and dialogs and returns the user's answer.
class DialogService {
public:
    //! The icon of a message box.
    enum class Icon { None, Information, Warning, Critical, Question };

    virtual ~DialogService() = default;

    //! A modal box with Text, Caption, the icon and an OK button.
    virtual void message(const QString& text, const QString& caption, Icon icon) = 0;
    //! A modal box with Text, Caption and the buttons Yes and No; true exactly when Yes was chosen.
    virtual bool askYesNo(const QString& text, const QString& caption) = 0;
    //! An input box (caption, prompt, editable text, OK/Cancel): the edited text on OK, nothing on Cancel.
    virtual std::optional<QString> inputText(const QString& caption, const QString& prompt,
                                             const QString& text) = 0;
    //! A file-open dialog: the chosen file, or an empty text on Cancel.
    virtual QString openFileName(const QString& caption, const QString& folder, const QString& filter) = 0;
    //! A file-save dialog: the chosen file, or an empty text on Cancel.
    virtual QString saveFileName(const QString& caption, const QString& folder, const QString& filter) = 0;
};

//! The Qt implementation: message boxes, input dialog and file dialogs owned by the active window. While a
//! box is up the mouse shows the normal arrow even when a busy cursor is set; the busy cursor returns after.
class QtDialogService : public DialogService {
public:
    void message(const QString& text, const QString& caption, Icon icon) override;
    bool askYesNo(const QString& text, const QString& caption) override;
    std::optional<QString> inputText(const QString& caption, const QString& prompt,
                                     const QString& text) override;
    QString openFileName(const QString& caption, const QString& folder, const QString& filter) override;
    QString saveFileName(const QString& caption, const QString& folder, const QString& filter) override;
};

//! The service in use: the one installed with SetDialogService, else a process-wide QtDialogService.
[[nodiscard]] DialogService& Dialogs();

//! Installs a service (the caller keeps ownership and keeps it alive while installed); nullptr returns to
//! the Qt one. Returns the service installed before (nullptr when it was the Qt one).
DialogService* SetDialogService(DialogService* service);

//! Installs a service for the lifetime of the scope and puts the previous one back afterwards.
class DialogServiceScope {
public:
    //! Installs Service until the scope ends.
    explicit DialogServiceScope(DialogService* service)
        : m_previous(SetDialogService(service)) {}
    ~DialogServiceScope() { SetDialogService(m_previous); }
    DialogServiceScope(const DialogServiceScope&) = delete;
    DialogServiceScope& operator=(const DialogServiceScope&) = delete;

private:
    DialogService* m_previous; //!< the service to put back
};
