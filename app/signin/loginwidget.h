#pragma once

#include <forms/dialogwidget.h>

#include <QStringList>

class ComboBoxFieldView;
class LineEditFieldView;

// The sign-in and registration form: point number (registration only),
// login, password and the path of the operator's key file, picked from the
// list or through the file dialog. It checks only that the required fields
// are filled; the authorization process reads it and decides.
//
// Key list: position 0 is the browse entry "Open...", position 1 the file
// last chosen in the dialog (once there is one), then the paths handed in,
// each listed once.
class LoginWidget : public DialogWidget
{
    Q_OBJECT

public:
    explicit LoginWidget(QWidget* parent = nullptr);
    ~LoginWidget() override;

    // Field texts as typed, not trimmed.
    QString pointNumber() const;
    QString login() const;
    QString password() const;
    void setPointNumber(const QString& text);
    void setLogin(const QString& text);
    void setPassword(const QString& text);

    // The text of the key list's current entry.
    QString keyPath() const;
    // Selects the entry with exactly this text; none selected when it is
    // not listed. The browse entry is never selected this way.
    void setKeyPath(const QString& path);
    // Appends each path not listed yet, in the order given.
    void addKeyPaths(const QStringList& paths);

    bool isRegisterMode() const;
    void setSignInMode();
    void setRegisterMode();

    // Whether the main button may be enabled.
    bool isValid() const;
    void retranslate();

    // Focus goes to the first empty field without focus; with none and
    // onlyFocus false, an enabled main button is pressed.
    void selectNext(bool onlyFocus) override;

    // Where the key dialog opens while no key is listed: the folder the
    // program was started from (the program itself runs in its own folder).
    static void setStartFolder(const QString& folder);
    // The folder the key dialog opens in: that of the first key listed,
    // else the start folder.
    QString keyDialogFolder() const;

signals:
    void registerButtonClicked();
    void singInButtonClicked();

public slots:
    void onLeftButtonClick();
    void onButtonClick();
    void onFieldChanged();
    void onPathToKeyFieldActivated(int index);

protected:
    void changeEvent(QEvent* event) override;

private:
    // Index of the first entry whose text is exactly path, or -1.
    int entryIndex(const QString& path) const;
    // The form's size to what a mode switch changed, once it is shown.
    void fitShownForm();

    ComboBoxFieldView* m_keyPathView = nullptr;
    LineEditFieldView* m_pointNumberView = nullptr;
    LineEditFieldView* m_loginView = nullptr;
    LineEditFieldView* m_passwordView = nullptr;
    bool m_registerMode = false;
    bool m_browsedKeyInserted = false;
};
