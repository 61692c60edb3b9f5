#include "ui/platform.h"

#include <limits>

#include "kb/text.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QDesktopServices>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTranslator>
#include <QTreeView>
#include <QUrl>

#include <algorithm>
#include <exception>

// The pictures live in the library's resources; a static library must register them itself.
static void InitResources() {
    Q_INIT_RESOURCE(resources);
}

namespace ui {

// ---- Texts ----

QString ToQ(const std::string& cp1251) {
    return QString::fromStdString(kb::Cp1251ToUtf8(cp1251));
}

std::string FromQ(const QString& text) {
    return kb::Utf8ToCp1251(text.toStdString());
}

QString PathToQ(const std::string& path) {
    return QFile::decodeName(QByteArray::fromStdString(path));
}

std::string PathFromQ(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

// ---- The application ----

QString AppTitleOf(const QString& exePath) {
    QString name = QFileInfo(exePath).fileName();
    name = name.left(name.indexOf('.') < 0 ? name.size() : name.indexOf('.'));
    return name.left(1) + name.mid(1).toLower();
}

QString AppTitle() {
    return AppTitleOf(QCoreApplication::applicationFilePath());
}

void SetupApplication(QApplication& app) {
    InitResources();
    auto* translator = new QTranslator(&app);
    if (translator->load(QStringLiteral("qtbase_ru"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSize(9);
    QApplication::setFont(font);
    // The main window ends the program itself, also while the modeless dialog is open.
    app.setQuitOnLastWindowClosed(false);
}

// ---- Message boxes ----

namespace {
// Removes the indent Qt puts before the text of a box without an icon: a fixed spacer in the
// first column of the box's grid, the text in the second. The text then spans both columns.
void DropIndent(QMessageBox& box) {
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    auto* text = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    if (!grid || !text || grid->indexOf(text) < 0) return;
    for (int i = grid->count() - 1; i >= 0; --i) {
        QSpacerItem* spacer = grid->itemAt(i)->spacerItem();
        if (spacer && spacer->sizePolicy().horizontalPolicy() == QSizePolicy::Fixed) {
            grid->removeItem(spacer);
            delete spacer;
        }
    }
    int row = 0, column = 0, rows = 1, columns = 1;
    grid->getItemPosition(grid->indexOf(text), &row, &column, &rows, &columns);
    grid->removeWidget(text);
    grid->addWidget(text, row, 0, rows, column + columns);
}

int RunBox(QMessageBox::Icon icon, const QString& caption, const QString& text,
           QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton) {
    QMessageBox box(icon, caption, text, buttons);
    // A message may carry a name or a value from a file: it is shown as it stands, never
    // read as markup.
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(defaultButton);
    // Plain buttons, as in every dialog of the program (some styles give them icons).
    for (QAbstractButton* button : box.buttons())
        button->setIcon(QIcon());
    // Without an icon the text starts at the box's margin: Qt keeps an indent there that
    // only makes sense beside an icon.
    if (icon == QMessageBox::NoIcon) DropIndent(box);
    box.setWindowModality(Qt::ApplicationModal);
    return box.exec();
}
} // namespace

void ShowError(const QString& text) {
    RunBox(QMessageBox::NoIcon, QStringLiteral("Ошибка!"), text, QMessageBox::Ok, QMessageBox::Ok);
}

bool AskYesNo(const QString& text) {
    return RunBox(QMessageBox::NoIcon, QStringLiteral("Внимание!"), text,
                  QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) == QMessageBox::Yes;
}

QMessageBox::StandardButton AskSaveChanges(const QString& text) {
    return static_cast<QMessageBox::StandardButton>(
        RunBox(QMessageBox::NoIcon, QStringLiteral("Внимание!"), text,
               QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save));
}

void ShowTopLevelError(const QString& text) {
    RunBox(QMessageBox::Critical, AppTitle(), text + QStringLiteral("."), QMessageBox::Ok,
           QMessageBox::Ok);
}

// ---- The guard ----

void Guard(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const kb::KbError& e) {
        ShowTopLevelError(ToQ(e.Text()));
    } catch (const std::exception& e) {
        ShowTopLevelError(ToQ(e.what()));
    }
}

// ---- Dialogs ----

Dialog::Dialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {}

void Dialog::FixSize() {
    if (layout()) layout()->setSizeConstraint(QLayout::SetFixedSize);
    adjustSize();
    setFixedSize(sizeHint().expandedTo(minimumSizeHint()));
}

void Dialog::ShowModal() {
    setWindowModality(Qt::ApplicationModal);
    exec();
}

void Dialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!key_.isEmpty() && RestoreGeometry(this, key_)) return;
    if (near_)
        PlaceBeside(this, near_, true);
    else
        CentreOnScreen(this);
}

void Dialog::hideEvent(QHideEvent* event) {
    if (!key_.isEmpty()) SaveGeometry(this, key_);
    QDialog::hideEvent(event);
}

void Dialog::Remember(const QString& key) {
    key_ = key;
    if (layout()) layout()->setSizeConstraint(QLayout::SetDefaultConstraint);
    adjustSize();
    setMinimumSize(minimumSizeHint());
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    setSizeGripEnabled(true);
}

void Dialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        if (escape_) Guard(escape_);
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void CentreOnScreen(QWidget* w) {
    QScreen* screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect area = screen->availableGeometry();
    const QSize frame = w->frameGeometry().size();
    w->move(area.center() - QPoint(frame.width() / 2, frame.height() / 2));
}

bool PlaceBeside(QWidget* w, const QWidget* owner, bool narrowing) {
    QScreen* screen = owner->screen() ? owner->screen() : QGuiApplication::primaryScreen();
    if (!screen) return false;
    const QRect area = screen->availableGeometry();
    const QRect frame = owner->frameGeometry();
    const int border = w->frameGeometry().width() - w->width(); // the frame's
    const int roomRight = area.right() - frame.right(), roomLeft = frame.left() - area.left();
    const bool right = roomRight >= roomLeft;
    const int room = std::max(roomRight, roomLeft) - border;
    if (narrowing && room < w->width()) w->resize(std::max(room, w->minimumWidth()), w->height());
    const int width = w->frameGeometry().width();
    const int top = std::max(
        area.top(), std::min(frame.top(), area.bottom() + 1 - w->frameGeometry().height()));
    if (width <= std::max(roomRight, roomLeft)) {
        w->move(right ? frame.right() + 1 : frame.left() - width, top);
        return true;
    }
    w->move(right ? area.right() + 1 - width : area.left(), top);
    return false;
}

void ShowToolWindow(QWidget* w, const QString& key) {
    if (!w->isVisible()) {
        w->show();
        if (!RestoreGeometry(w, key)) {
            if (w->parentWidget())
                PlaceBeside(w, w->parentWidget());
            else
                CentreOnScreen(w);
        }
    }
    w->raise();
    w->activateWindow();
}

// ---- Settings ----

QSettings& Settings() {
    static QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("kbshell"),
                              QStringLiteral("kbshell"));
    return settings;
}

bool RestoreGeometry(QWidget* w, const QString& key) {
    const QRect kept = Settings().value(QStringLiteral("windows/") + key).toRect();
    if (!kept.isValid()) return false;
    for (const QScreen* screen : QGuiApplication::screens())
        if (screen->availableGeometry().intersects(kept)) {
            w->resize(kept.size().expandedTo(w->minimumSize()));
            w->move(kept.topLeft());
            return true;
        }
    return false;
}

void SaveGeometry(const QWidget* w, const QString& key) {
    Settings().setValue(QStringLiteral("windows/") + key, QRect(w->pos(), w->size()));
}

// ---- Lists of texts held elsewhere ----

TextList::TextList(std::function<int()> count, std::function<QString(int row)> text,
                   QObject* parent)
    : QAbstractListModel(parent), count_(std::move(count)), text_(std::move(text)),
      rows_(count_()) {}

void TextList::Refresh() {
    beginResetModel();
    rows_ = count_();
    endResetModel();
}

int TextList::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows_;
}

QVariant TextList::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) return {};
    if (index.row() >= count_()) return QString();
    return text_(index.row());
}

// ---- Combo box ----

ComboBox::ComboBox(QWidget* parent) : QComboBox(parent) {
    setEditable(true);
    setCompleter(nullptr);
    lineEdit()->setMaxLength(std::numeric_limits<int>::max());
    setInsertPolicy(QComboBox::NoInsert);
    setDuplicatesEnabled(true);
    setMaxVisibleItems(16);
    // The width must not follow the entries: computing it over a large list is slow.
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(8);
    if (auto* list = qobject_cast<QListView*>(view())) list->setUniformItemSizes(true);
    // Qt selects a matching entry when the edit loses focus or Enter is pressed; here only a
    // real choice selects.
    QObject::disconnect(lineEdit(), &QLineEdit::editingFinished, this, nullptr);
    QObject::disconnect(lineEdit(), &QLineEdit::returnPressed, this, nullptr);
    // Typing deselects.
    connect(lineEdit(), &QLineEdit::textEdited, this, [this] {
        index_ = -1;
        SyncQtIndex();
        emit Typed();
    });
    // Qt emits activated for a choice from the list and for the arrow keys (the text is
    // already set then).
    connect(this, &QComboBox::activated, this, [this](int i) {
        index_ = i;
        SetText(itemText(i)); // shown from its start
        emit Chosen();
    });
}

void ComboBox::SyncQtIndex() {
    if (currentIndex() == index_) return;
    const QString text = lineEdit()->text();
    const int cursor = lineEdit()->cursorPosition();
    const QSignalBlocker blockBox(this);
    const QSignalBlocker blockEdit(lineEdit());
    setCurrentIndex(index_);
    lineEdit()->setText(text);
    lineEdit()->setCursorPosition(cursor);
}

void ComboBox::Clear() {
    const QSignalBlocker block(this);
    if (ownEntries_) clear();
    index_ = -1;
    lineEdit()->clear();
    SyncQtIndex();
}

void ComboBox::ShowList(TextList* list) {
    {
        const QSignalBlocker block(this);
        const QString text = lineEdit()->text();
        setModel(list);
        lineEdit()->setText(text);
    }
    ownEntries_ = false;
    index_ = -1;
    SyncQtIndex();
    // Connected after Qt's own handlers: these run last and put back what Qt's reset changed.
    connect(list, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        keptText_ = lineEdit()->text();
        keptCursor_ = lineEdit()->cursorPosition();
    });
    connect(list, &QAbstractItemModel::modelReset, this, [this] {
        if (index_ >= count()) index_ = -1;
        const QSignalBlocker blockBox(this);
        const QSignalBlocker blockEdit(lineEdit());
        setCurrentIndex(index_);
        lineEdit()->setText(keptText_);
        lineEdit()->setCursorPosition(keptCursor_);
    });
}

void ComboBox::AddItem(const QString& text) {
    AddItems(QStringList{text});
}

void ComboBox::AddItems(const QStringList& texts) {
    {
        const QSignalBlocker block(this);
        const QString text = lineEdit()->text();
        addItems(texts);
        lineEdit()->setText(text);
    }
    SyncQtIndex();
}

QString ComboBox::Text() const {
    return lineEdit()->text();
}

void ComboBox::SetText(const QString& text) {
    const QSignalBlocker block(this);
    SetLineText(lineEdit(), text);
}

void ComboBox::SetItemIndex(int i) {
    if (i < -1 || i >= count()) i = -1;
    index_ = i;
    if (i >= 0) {
        const QSignalBlocker block(this);
        setCurrentIndex(i);
        SetLineText(lineEdit(), itemText(i));
    } else {
        SyncQtIndex();
    }
}

void ComboBox::wheelEvent(QWheelEvent* event) {
    event->ignore();
}

// ---- List boxes and memos ----

void SetupListBox(QListWidget* list) {
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setUniformItemSizes(true);
}

void SetListLines(QListWidget* list, const QStringList& lines) {
    list->setUpdatesEnabled(false);
    list->clear();
    list->addItems(lines);
    list->setUpdatesEnabled(true);
}

int SelectedRow(const QListWidget* list) {
    const auto items = list->selectedItems();
    return items.isEmpty() ? -1 : list->row(items.first());
}

void SetMemoLines(QPlainTextEdit* memo, const QStringList& lines) {
    memo->setPlainText(lines.join(QChar('\n')));
}

QStringList MemoLines(const QPlainTextEdit* memo) {
    const QString text = memo->toPlainText();
    if (text.isEmpty() && memo->document()->blockCount() <= 1) return {};
    return text.split(QChar('\n'));
}

// ---- File dialogs ----

namespace {
// Qt's dialog opens narrower than its columns: names of places and file sizes come out cut
// ("Ком…", "109…tes"). It opens wide enough, the size, type and date columns fit their
// contents, the names take the rest, and the list of places is wide enough for its names.
void ShowColumns(QFileDialog* dialog) {
    const QFontMetrics metrics(dialog->font());
    const int em = metrics.horizontalAdvance(QChar('M'));
    dialog->resize(80 * em, 44 * em);
    if (auto* files = dialog->findChild<QTreeView*>(QStringLiteral("treeView"))) {
        QHeaderView* header = files->header();
        header->setStretchLastSection(false);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
        for (int column = 1; column < header->count(); ++column)
            header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }
    if (auto* splitter = dialog->findChild<QSplitter*>(QStringLiteral("splitter")))
        splitter->setSizes({12 * em, 68 * em});
}
} // namespace

FileDialog::FileDialog(QWidget* owner, Kind kind) : dialog_(new QFileDialog(owner)) {
    dialog_->setOption(QFileDialog::DontUseNativeDialog);
    dialog_->setOption(QFileDialog::DontConfirmOverwrite);
    dialog_->setDefaultSuffix(QString());
    if (kind == Kind::Open) {
        dialog_->setAcceptMode(QFileDialog::AcceptOpen);
        dialog_->setFileMode(QFileDialog::AnyFile);
    } else {
        dialog_->setAcceptMode(QFileDialog::AcceptSave);
        dialog_->setFileMode(QFileDialog::AnyFile);
    }
    dialog_->setWindowModality(Qt::ApplicationModal);
    ShowColumns(dialog_);
}

namespace {
// "*.rul" -> "*.[rR][uU][lL]": the file systems here tell case apart, the dialog should not.
QString AnyCasePattern(const QString& pattern) {
    QString out;
    for (QChar c : pattern) {
        if (c.isLetter() && c.toLower() != c.toUpper())
            out += QStringLiteral("[") + c.toLower() + c.toUpper() + QStringLiteral("]");
        else
            out += c;
    }
    return out;
}
} // namespace

void FileDialog::SetFilter(const QString& filter) {
    const int bar = filter.indexOf('|');
    const QString description = bar < 0 ? filter : filter.left(bar);
    pattern_ = bar < 0 ? QString() : filter.mid(bar + 1);
    dialog_->setNameFilter(description);
}

bool FileDialog::Execute() {
    if (!fileName_.isEmpty()) {
        const QFileInfo info(fileName_);
        dialog_->setDirectory(info.absolutePath());
        dialog_->selectFile(info.fileName());
    } else {
        const QString folder = Settings().value(FolderKey()).toString();
        if (!folder.isEmpty() && QFileInfo(folder).isDir()) dialog_->setDirectory(folder);
        dialog_->selectFile(QString());
    }
    if (!pattern_.isEmpty()) {
        // The description shown stays as given; the list matches the pattern in any case.
        if (auto* model = dialog_->findChild<QFileSystemModel*>())
            model->setNameFilters(QStringList{AnyCasePattern(pattern_)});
    }
    const int result = dialog_->exec();
    // A name typed and confirmed with Enter can leave the name field's completion list open
    // after the dialog has gone; over the main window it would swallow the next click.
    for (QCompleter* completer : dialog_->findChildren<QCompleter*>())
        if (completer->popup()) completer->popup()->hide();
    if (result != QDialog::Accepted) return false;
    const QStringList files = dialog_->selectedFiles();
    if (files.isEmpty()) return false;
    fileName_ = files.first();
    Settings().setValue(FolderKey(), QFileInfo(fileName_).absolutePath());
    return true;
}

QString FileDialog::FolderKey() const {
    return QStringLiteral("folders/") + (pattern_.isEmpty() ? QStringLiteral("*") : pattern_);
}

// ---- Help ----

QString HelpDir;

namespace {
std::function<void(const QString&)>& HelpOpener() {
    static std::function<void(const QString&)> opener;
    return opener;
}
} // namespace

QString ComputeHelpDir(const QString& exePath, QChar separator) {
    const int i = exePath.lastIndexOf(separator) + 1; // 0: none
    const QString programDir = i > 1 ? exePath.left(i - 1) : QString();
    const int j = programDir.lastIndexOf(separator) + 1; // 0: none
    return programDir.left(j) + QStringLiteral("Help") + separator;
}

void OpenHelpPage(const QString& page) {
    const QString path = HelpDir + page;
    if (HelpOpener()) {
        HelpOpener()(path);
        return;
    }
    // A relative HelpDir resolves against the current directory; the result says nothing
    // about the page and is ignored.
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
}

void SetHelpOpener(std::function<void(const QString& path)> opener) {
    HelpOpener() = std::move(opener);
}

// ---- Busy cursor ----

BusyCursor::BusyCursor() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
}
BusyCursor::~BusyCursor() {
    QApplication::restoreOverrideCursor();
}

// ---- Hints ----

void SetHint(QWidget* w, const QString& hint) {
    w->setToolTip(hint);
    w->setAccessibleName(hint);
}

void SetLineText(QLineEdit* edit, const QString& text) {
    edit->setText(text);
    edit->setCursorPosition(0);
}

QLineEdit* NewLineEdit(QWidget* parent, const QString& text) {
    auto* edit = new QLineEdit(text, parent);
    edit->setMaxLength(std::numeric_limits<int>::max());
    return edit;
}

QLineEdit* NewSearchBox(QWidget* parent, const char* objectName, const QString& placeholder,
                        const QString& hint) {
    QLineEdit* box = NewLineEdit(parent);
    box->setObjectName(objectName);
    box->setPlaceholderText(placeholder);
    box->setClearButtonEnabled(true);
    SetHint(box, hint);
    return box;
}

QPushButton* NewOkButton(QWidget* parent, const char* objectName) {
    auto* ok = new QPushButton(QStringLiteral("OK"), parent);
    ok->setObjectName(objectName);
    ok->setDefault(true);
    ok->setFixedWidth(75);
    return ok;
}

} // namespace ui
