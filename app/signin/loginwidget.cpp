/*
 * Builds the form and keeps its main button in step with the fields. Edits and key selections
 * reach onFieldChanged, which enables the button from isValid; a mode switch sets m_registerMode
 * first and then clears, focuses, captions and resizes the form by it. The left button flips the
 * mode, while the main button only emits the signal of the current mode, leaving the work to the
 * listener. The key list relies on fixed positions, so code that inserts entries must keep
 * BrowseEntry first and the browsed file right after it.
 */
#include "loginwidget.h"

#include <forms/comboboxfieldview.h>
#include <forms/customcombobox.h>
#include <forms/filedialog.h>
#include <forms/lineeditfieldview.h>

#include <QEvent>
#include <QFileInfo>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int BrowseEntry = 0;
constexpr int BrowsedKeyEntry = 1;

// One folder for all forms of the process; empty until setStartFolder is called.
QString s_startFolder;

} // namespace

LoginWidget::LoginWidget(QWidget* parent)
    : DialogWidget(parent)
{
    setLeftButtonVisible(true);
    setCloseButtonVisible(true);
    setRightButtonVisible(false);
    setButtonEnable(false);

    // Hidden from the start because the form opens in sign-in mode, where isValid ignores this
    // field.
    m_pointNumberView = new LineEditFieldView;
    m_pointNumberView->lineEdit()->setMaxLength(10);
    m_pointNumberView->hide();
    m_loginView = new LineEditFieldView;
    m_loginView->lineEdit()->setMaxLength(30);
    m_passwordView = new LineEditFieldView;
    m_passwordView->lineEdit()->setMaxLength(30);
    m_passwordView->lineEdit()->setEchoMode(QLineEdit::Password);
    m_keyPathView = new ComboBoxFieldView;
    // The entry goes in without text because retranslate names it, and setItemText needs an
    // existing item. QComboBox makes the first item of an empty list current, so the placeholder
    // is asked for after the insertion.
    m_keyPathView->comboBox()->insertItem(BrowseEntry, QString());
    m_keyPathView->comboBox()->showPlaceholder();

    auto* content = new QFrame;
    content->setObjectName(QStringLiteral("LoginWidgetContent"));
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_pointNumberView);
    layout->addWidget(m_loginView);
    layout->addWidget(m_passwordView);
    layout->addWidget(m_keyPathView);
    // The form measures its content when it takes it: captions shown after
    // that, while the form is not shown yet, would be left out of its height.
    retranslate();
    setContentWidget(content, false);

    setFixedWidth(800);

    // Connected once the fields are built: until the first change the button keeps the disabled
    // state set above.
    for (LineEditFieldView* view : {m_pointNumberView, m_loginView, m_passwordView})
        connect(view->lineEdit(), &QLineEdit::textChanged, this, &LoginWidget::onFieldChanged);
    CustomComboBox* keys = m_keyPathView->comboBox();
    connect(keys, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &LoginWidget::onFieldChanged);
    // QComboBox emits activated for the operator's choice and not for a selection made in code, so
    // setKeyPath opens no file dialog. It also comes when the same entry is picked again.
    connect(keys, QOverload<int>::of(&QComboBox::activated), this, &LoginWidget::onPathToKeyFieldActivated);

    // On the side buttons alone: a style sheet of the whole form would have
    // every widget of it styled and laid out again each time it is shown.
    for (const QString& side : {QStringLiteral("pushButtonLeft"), QStringLiteral("pushButtonRight")})
        findChild<QPushButton*>(side)->setStyleSheet(QStringLiteral("background-color: rgb(78, 78, 78);"));
}

LoginWidget::~LoginWidget() = default;

QString LoginWidget::pointNumber() const { return m_pointNumberView->lineEdit()->text(); }
QString LoginWidget::login() const { return m_loginView->lineEdit()->text(); }
QString LoginWidget::password() const { return m_passwordView->lineEdit()->text(); }
void LoginWidget::setPointNumber(const QString& text) { m_pointNumberView->lineEdit()->setText(text); }
void LoginWidget::setLogin(const QString& text) { m_loginView->lineEdit()->setText(text); }
void LoginWidget::setPassword(const QString& text) { m_passwordView->lineEdit()->setText(text); }

QString LoginWidget::keyPath() const
{
    return m_keyPathView->comboBox()->currentText();
}

void LoginWidget::setKeyPath(const QString& path)
{
    // Both 0, when the path equals the caption of the browse entry, and -1, when it is not listed,
    // lead to the placeholder.
    const int index = entryIndex(path);
    if (index > BrowseEntry)
        m_keyPathView->comboBox()->setCurrentIndex(index);
    else
        m_keyPathView->comboBox()->showPlaceholder();
}

void LoginWidget::addKeyPaths(const QStringList& paths)
{
    // The list is searched anew for each path, so repeats within paths are caught too: "a", "b",
    // "a" adds two entries.
    for (const QString& path : paths) {
        if (entryIndex(path) < 0)
            m_keyPathView->comboBox()->addItem(path);
    }
}

bool LoginWidget::isRegisterMode() const
{
    return m_registerMode;
}

void LoginWidget::setSignInMode()
{
    // Set before the fields change: clearing the password can run onFieldChanged at once, and
    // isValid, selectNext and retranslate all depend on the mode. The login and the chosen key
    // survive the switch.
    m_registerMode = false;
    setPassword(QString());
    m_pointNumberView->hide();
    // Focus only, so that a switch of mode can never press the main button.
    selectNext(true);
    retranslate();
    // Comes last, since the hidden field and the new captions both affect the height.
    fitShownForm();
}

void LoginWidget::setRegisterMode()
{
    // As in setSignInMode, the mode goes first. A point number typed earlier is cleared here and
    // not on leaving the mode, so pointNumber() may still return it during sign-in.
    m_registerMode = true;
    setPointNumber(QString());
    setPassword(QString());
    m_pointNumberView->show();
    selectNext(true);
    retranslate();
    fitShownForm();
}

void LoginWidget::fitShownForm()
{
    // A form not shown yet is laid out by the window that shows it: a layout
    // now would be done again there.
    if (isVisible())
        adjustSize();
}

bool LoginWidget::isValid() const
{
    // The point number counts only while its field is shown. The remaining conditions are common
    // to both modes, and an index below 0 means that no key entry is selected.
    if (m_registerMode && pointNumber().isEmpty())
        return false;
    return !login().isEmpty() && !password().isEmpty() && m_keyPathView->comboBox()->currentIndex() >= 0;
}

void LoginWidget::retranslate()
{
    // The two buttons trade captions with the mode: the left one names the mode it leads to, the
    // main one the action of the current mode. Being run again on each switch and language change,
    // this must set every text that depends on either.
    setTitle(m_registerMode ? tr("Register new user") : tr("Sign in"));
    setButtonText(m_registerMode ? tr("Register") : tr("Enter"));
    setLeftButtonText(m_registerMode ? tr("Enter") : tr("Register"));
    m_pointNumberView->setCaption(tr("Point number"));
    m_loginView->setCaption(tr("Login"));
    m_passwordView->setCaption(tr("Password"));
    m_keyPathView->setCaption(tr("Path to key"));
    m_keyPathView->setPlaceholder(tr("Select"));
    m_keyPathView->comboBox()->setItemText(BrowseEntry, tr("Open..."));
}

void LoginWidget::selectNext(bool onlyFocus)
{
    // Fields are tried in the order they stand in the form. With login empty and focused and
    // password empty, focus moves to the password; with the password filled, no field is left, and
    // the button stays unpressed because the empty login keeps it disabled.
    QList<QLineEdit*> fields;
    if (m_registerMode)
        fields << m_pointNumberView->lineEdit();
    fields << m_loginView->lineEdit() << m_passwordView->lineEdit();
    for (QLineEdit* field : fields) {
        if (field->text().isEmpty() && !field->hasFocus()) {
            field->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    if (!onlyFocus && buttonIsVisible() && isButtonEnable())
        emit buttonClicked();
}

void LoginWidget::onLeftButtonClick()
{
    if (m_registerMode)
        setSignInMode();
    else
        setRegisterMode();
}

void LoginWidget::onButtonClick()
{
    // The slot is public and can be called without a click, so the state of the button is checked
    // again before a signal goes out.
    if (!isButtonEnable())
        return;
    if (m_registerMode)
        emit registerButtonClicked();
    else
        emit singInButtonClicked();
}

void LoginWidget::onFieldChanged()
{
    setButtonEnable(isValid());
}

void LoginWidget::onPathToKeyFieldActivated(int index)
{
    // Other entries need no work here: currentIndexChanged has already reported them. From here
    // on, each way out moves the selection off the browse entry, so its caption is not left
    // standing as a key path.
    if (index != BrowseEntry)
        return;
    CustomComboBox* keys = m_keyPathView->comboBox();
    const QString path = FileDialog::getOpenFileName(this, tr("Select private key file"), keyDialogFolder(),
                                                     tr("Private key (*private.key *private.pem)"),
                                                     QFileDialog::ReadOnly);
    if (path.isEmpty()) {
        keys->showPlaceholder();
        return;
    }
    // A file already in the list is selected where it stands, which keeps each path listed once.
    const int listed = entryIndex(path);
    if (listed >= 0) {
        keys->setCurrentIndex(listed);
        return;
    }
    // The flag tells whether position 1 holds a browsed file or a path handed in, which must not
    // be overwritten. With A and B listed, browsing X gives X, A, B after the browse entry;
    // browsing Y next replaces X and gives Y, A, B.
    if (m_browsedKeyInserted) {
        keys->setItemText(BrowsedKeyEntry, path);
    } else {
        keys->insertItem(BrowsedKeyEntry, path);
        m_browsedKeyInserted = true;
    }
    keys->setCurrentIndex(BrowsedKeyEntry);
}

void LoginWidget::setStartFolder(const QString& folder)
{
    s_startFolder = folder;
}

QString LoginWidget::keyDialogFolder() const
{
    const CustomComboBox* keys = m_keyPathView->comboBox();
    // More than one entry means that position 1 exists, whether browsed or handed in. For
    // "/media/k/private.key" the dialog opens in "/media/k".
    if (keys->count() > BrowsedKeyEntry)
        return QFileInfo(keys->itemText(BrowsedKeyEntry)).absolutePath();
    return s_startFolder;
}

void LoginWidget::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    // The base class gets each event, the language change included.
    DialogWidget::changeEvent(event);
}

int LoginWidget::entryIndex(const QString& path) const
{
    // Case counts, so paths that differ only in case are separate entries.
    return m_keyPathView->comboBox()->findText(path, Qt::MatchExactly | Qt::MatchCaseSensitive);
}
