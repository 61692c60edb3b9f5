/*
 * Draws objects and rules around a chosen centre, or the record of the last consultation, as a
 * zoomable picture whose nodes answer clicks. Each way in ends in Draw, which keeps the picture
 * and its DOT text, renders the text to SVG and shows it as a single scene item. Nodes are thus
 * not items of their own: NodeRect finds their bounds in the SVG, and NodeAt uses these to tell
 * which node a click met. A click on an object draws again around it, while clicks on rules leave
 * as signals. Saving renders the kept DOT text afresh.
 */
#include "ui/UGraph.h"

#include "analysis/dot.h"
#include "kb/kb.h"
#include "kb/text.h"
#include "layout/graphviz.h"
#include "ui/lists.h"
#include "ui/platform.h"
#include "ui/work.h"

#include <QCompleter>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsSvgItem>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QSvgRenderer>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>

using namespace kb::literals;

TGraphWin* GraphWin = nullptr;

// ---- The view ----

GraphView::GraphView(QWidget* parent) : QGraphicsView(parent) {
    // Dragging pans the view with the same left button that picks nodes, so the release handler
    // has to tell a click from a drag.
    setDragMode(QGraphicsView::ScrollHandDrag);
    setTransformationAnchor(QGraphicsView::AnchorUnderMouse);
    setRenderHint(QPainter::Antialiasing);
    setScene(new QGraphicsScene(this));
}

void GraphView::Zoom(double factor) {
    scale(factor, factor);
}

// The factors are reciprocal (1.25 × 0.8 = 1), so a step in and a step out restore the scale. The
// base class is not called, so the wheel does not scroll as well.
void GraphView::wheelEvent(QWheelEvent* event) {
    Zoom(event->angleDelta().y() > 0 ? 1.25 : 0.8);
    event->accept();
}

void GraphView::mousePressEvent(QMouseEvent* event) {
    pressedAt_ = event->position().toPoint();
    QGraphicsView::mousePressEvent(event);
}

void GraphView::mouseReleaseEvent(QMouseEvent* event) {
    // The base class ends its drag first, since the slot for Clicked may rebuild the scene. A
    // press that moved by (2, 1), length 3, is a click; one by (2, 2), length 4, is a drag.
    QGraphicsView::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton &&
        (event->position().toPoint() - pressedAt_).manhattanLength() < 4)
        emit Clicked(mapToScene(event->position().toPoint()));
}

// Qt delivers the first press and release of a double click as usual, so Clicked has been emitted
// before DoubleClicked.
void GraphView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        emit DoubleClicked(mapToScene(event->position().toPoint()));
}

// ---- The window ----

namespace {

// The last paragraph describes what NodeClicked and GraphView do with the mouse, so it has to
// change along with them.
QString LegendText() {
    return QStringLiteral(
        "<b>Обозначения</b><br>"
        "Овал — объект, прямоугольник — правило. Стрелка ведёт от объекта посылки к правилу и "
        "от правила к объекту заключения.<br><br>"
        "<span style='color:#c00000'>■</span> красная рамка — правило или объект на круге<br>"
        "<span style='color:#b35900'>■</span> коричневая рамка объекта — нет вопроса<br>"
        "<span style='color:#b35900'>■</span> коричневая рамка правила — посылка никогда не "
        "выполнится<br>"
        "◎ двойная рамка — вероятная цель<br>"
        "<span style='background:#fff3b0'>&nbsp;&nbsp;&nbsp;</span> жёлтый — факт для объекта, "
        "который выводят правила<br>"
        "<span style='background:#d8e8ff'>&nbsp;&nbsp;&nbsp;</span> голубой — объект в центре<br>"
        "пунктир — правило не сработало<br>"
        "«и ещё K правил» — правила, не поместившиеся на схему<br><br>"
        "Щелчок по объекту — схема вокруг него, щелчок по правилу — оно на вкладке правил, "
        "двойной щелчок — редактор правила. Колесо — масштаб, перетаскивание — сдвиг.");
}

QPushButton* MakeButton(const QString& caption, const char* name, QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    // With auto-default off, a button that gets the focus does not take Enter over from DrawBtn,
    // the dialog's default.
    button->setAutoDefault(false);
    return button;
}

// The two boxes limit the step counts passed to Network to 0..99.
QSpinBox* MakeSteps(int value, const char* name, QWidget* parent) {
    auto* spin = new QSpinBox(parent);
    spin->setObjectName(name);
    spin->setRange(0, 99);
    spin->setValue(value);
    return spin;
}

} // namespace

TGraphWin::TGraphWin(QWidget* owner) : QDialog(owner, Qt::Window) {
    setObjectName("GraphWin");
    setWindowTitle(QStringLiteral("Схема базы знаний"));
    setModal(false);

    ObjEdit = new QLineEdit(this);
    ObjEdit->setObjectName("ObjEdit");
    auto* completer = new QCompleter(ui::ObjectList, this);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    completer->setFilterMode(Qt::MatchStartsWith);
    ObjEdit->setCompleter(completer);
    auto* objLabel = new QLabel(QStringLiteral("&Объект:"), this);
    objLabel->setBuddy(ObjEdit);
    UpSpin = MakeSteps(2, "UpSpin", this);
    DownSpin = MakeSteps(1, "DownSpin", this);
    auto* upLabel = new QLabel(QStringLiteral("Шагов к &посылкам:"), this);
    upLabel->setBuddy(UpSpin);
    auto* downLabel = new QLabel(QStringLiteral("к &заключениям:"), this);
    downLabel->setBuddy(DownSpin);
    DrawBtn = MakeButton(QStringLiteral("Показать"), "DrawBtn", this);
    DrawBtn->setDefault(true);
    FitBtn = MakeButton(QStringLiteral("Вписать"), "FitBtn", this);
    SaveBtn = MakeButton(QStringLiteral("Сохранить как..."), "SaveBtn", this);
    Status = new QLabel(this);
    Status->setObjectName("Status");
    Status->setWordWrap(true);
    Legend = new QLabel(LegendText(), this);
    Legend->setObjectName("Legend");
    Legend->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    Legend->setWordWrap(true);
    Legend->setFixedWidth(250);
    View_ = new GraphView(this);
    View_->setObjectName("View");

    auto* top = new QHBoxLayout;
    top->addWidget(objLabel);
    top->addWidget(ObjEdit, 1);
    top->addWidget(upLabel);
    top->addWidget(UpSpin);
    top->addWidget(downLabel);
    top->addWidget(DownSpin);
    top->addWidget(DrawBtn);
    top->addWidget(FitBtn);
    top->addWidget(SaveBtn);
    auto* middle = new QHBoxLayout;
    middle->addWidget(View_, 1);
    middle->addWidget(Legend);
    auto* column = new QVBoxLayout(this);
    column->addLayout(top);
    column->addWidget(Status);
    column->addLayout(middle, 1);
    resize(1100, 680);

    saveDialog_ = std::make_unique<ui::FileDialog>(this, ui::FileDialog::Kind::Save);
    saveDialog_->SetFilter(QStringLiteral("Рисунок SVG или PNG (*.svg *.png)|*.svg"));
    ui::OnEvent(DrawBtn, &QPushButton::clicked, this, &TGraphWin::DrawBtnClick);
    ui::OnEvent(ObjEdit, &QLineEdit::returnPressed, this, &TGraphWin::DrawBtnClick);
    // Fits the whole scene with no lower limit on the scale, unlike Draw, which stops shrinking at
    // 0.85.
    ui::OnEvent(FitBtn, &QPushButton::clicked, this, std::function<void()>([this] {
                    View_->fitInView(View_->scene()->sceneRect(), Qt::KeepAspectRatio);
                }));
    ui::OnEvent(SaveBtn, &QPushButton::clicked, this, &TGraphWin::SaveBtnClick);
    QObject::connect(View_, &GraphView::Clicked, this,
                     [this](QPointF at) { ui::Guard([&] { NodeClicked(at, false); }); });
    QObject::connect(View_, &GraphView::DoubleClicked, this,
                     [this](QPointF at) { ui::Guard([&] { NodeClicked(at, true); }); });
}

// Defined here, where QSvgRenderer is a complete type, as deleting it through a unique_ptr
// requires.
TGraphWin::~TGraphWin() = default;

void TGraphWin::ShowObject(const std::string& obj) {
    // An empty name keeps what the box holds and draws that; if the box is empty too, DrawBtnClick
    // shows its error.
    if (!obj.empty()) ObjEdit->setText(ui::ToQ(obj));
    // The window is shown before drawing, because Draw fits the picture to the size of the view.
    Present();
    DrawBtnClick();
}

void TGraphWin::ShowRule(int r) {
    if (r < 1 || r > kb::RuleCount()) return;
    const kb::Rule& rule = kb::Rules(r);
    // The centre is the object of the rule's first conclusion, or of its first premise when it has
    // no conclusions.
    const kb::Name centre = !rule.Cons.empty()    ? rule.Cons[0].ObjName
                            : !rule.Prems.empty() ? rule.Prems[0].ObjName
                                                  : kb::Name();
    ObjEdit->setText(ui::ToQ(centre.str()));
    Present();
    // Draw is called directly rather than through DrawBtnClick, which has no way to pass on the
    // rule to be framed.
    Draw(ui::Work->Network(centre.str(), {UpSpin->value(), DownSpin->value()}), r);
}

void TGraphWin::ShowHow() {
    // Without a record of the consultation the window is neither shown nor changed.
    if (!ui::Work->RecordCurrent()) return;
    Present();
    Draw(ui::Work->HowPicture());
    // Set after Draw, which writes its own text into Status.
    Status->setText(QStringLiteral("Как получены значения цели «%1» последней консультации")
                        .arg(ui::ToQ(ui::Work->Record().Goal().str())));
}

void TGraphWin::ShowHowLine(const std::string& text) {
    const std::string rule = "правило"_w;
    // For "правило 7: ..." the name is " 7", with its space: the text is compared untrimmed with
    // Rule::Name. If no rule bears the name, nothing happens, and the line is not tried as an
    // object.
    if (text.starts_with(rule) && text.find(':') != std::string::npos) {
        const std::string name = text.substr(rule.size(), text.find(':') - rule.size());
        for (std::int32_t r = 1; r <= kb::RuleCount(); ++r)
            if (kb::Rules(r).Name == name) return ShowRule(r);
        return;
    }
    // Otherwise the object is what stands before the first "=" or ":". From "цвет = красный" comes
    // "цвет ", whose trailing space DrawBtnClick trims. A line with neither sign, or starting with
    // one, is ignored.
    const std::size_t end = text.find_first_of("=:");
    if (end != std::string::npos && end > 0) ShowObject(text.substr(0, end));
}

void TGraphWin::Present() {
    // Centred only when it was hidden, so a window the user has moved stays where it is.
    if (!isVisible()) {
        show();
        ui::CentreOnScreen(this);
    }
    raise();
    activateWindow();
}

void TGraphWin::DrawBtnClick() {
    const std::string obj = ui::FromQ(ObjEdit->text().trimmed());
    if (obj.empty()) {
        ui::ShowError(QStringLiteral("Введите имя объекта."));
        return;
    }
    ui::BusyCursor busy;
    Draw(ui::Work->Network(obj, {UpSpin->value(), DownSpin->value()}));
}

// Laid out, rendered as SVG and shown whole; a rule asked for is framed and brought into view.
void TGraphWin::Draw(analysis::Picture picture, int markedRule) {
    picture_ = std::move(picture);
    dot_ = analysis::WriteDot(picture_);
    const std::string svg = layout::Render(dot_, layout::Format::Svg);
    QGraphicsScene* scene = View_->scene();
    // Clearing deletes the old item and frame, so both pointers are reset. It has to come before
    // renderer_ is replaced, as the old item draws with the old renderer and does not own it.
    scene->clear();
    item_ = nullptr;
    mark_ = nullptr;
    renderer_ = std::make_unique<QSvgRenderer>(QByteArray(svg.data(), qsizetype(svg.size())));
    item_ = new QGraphicsSvgItem;
    item_->setSharedRenderer(renderer_.get());
    scene->addItem(item_);
    scene->setSceneRect(item_->boundingRect().adjusted(-20, -20, 20, 20));
    // Shrunk to fit the window, but never so far that its texts become hard to read: a larger
    // picture is panned (or zoomed out by the wheel), starting at its centre node.
    constexpr double kLeastScale = 0.85;
    const QSizeF room = View_->viewport()->size();
    const double fit = std::min(room.width() / scene->width(), room.height() / scene->height());
    // Zoom multiplies the present scale, so the one left from the previous picture is removed
    // first.
    View_->resetTransform();
    // In a view of 800 × 600, a scene of 1000 × 600 would need 0.8 and gets 0.85, one of 400 × 300
    // is not enlarged beyond 1.0, and one of 880 × 600 gets about 0.91.
    View_->Zoom(std::clamp(fit, kLeastScale, 1.0));
    if (!picture_.nodes.empty()) View_->centerOn(NodeRect(0).center());
    Status->setText(picture_.warning.empty()
                        ? QStringLiteral("Узлов на схеме: %1").arg(picture_.nodes.size())
                        : ui::ToQ(picture_.warning));
    // Looks for the asked rule's own node. With markedRule 0, or when the steps chosen leave the
    // rule out of the picture, no frame is drawn and the view stays on the centre node.
    for (std::size_t k = 0; k < picture_.nodes.size(); ++k)
        if (markedRule > 0 && picture_.nodes[k].rule == markedRule &&
            picture_.nodes[k].kind == analysis::PictureNode::Kind::Rule) {
            mark_ = scene->addRect(NodeRect(k).adjusted(-4, -4, 4, 4), QPen(QColor(0, 90, 200), 3));
            View_->centerOn(mark_);
        }
}

// The node's bounds in the SVG, through the transforms of the groups around it, then scaled
// from the SVG's view box to the item.
QRectF TGraphWin::NodeRect(std::size_t k) const {
    if (!renderer_) return {};
    // Node k of picture_ must be the SVG element "n" + k, so the order of the nodes may not change
    // between WriteDot and this lookup.
    const QString id = QStringLiteral("n%1").arg(k);
    const QRectF inBox = renderer_->transformForElement(id).mapRect(renderer_->boundsOnElement(id));
    const QRectF box = renderer_->viewBoxF(), bounds = item_->boundingRect();
    if (box.isEmpty()) return inBox;
    // If the view box is 600 wide and the item 800, sx is 4/3, and a node at x = 300 from the
    // box's left edge lies at 400. The item stands at the scene's origin, so these are scene
    // coordinates too.
    const double sx = bounds.width() / box.width(), sy = bounds.height() / box.height();
    return {(inBox.x() - box.x()) * sx, (inBox.y() - box.y()) * sy, inBox.width() * sx,
            inBox.height() * sy};
}

int TGraphWin::NodeAt(QPointF at) const {
    // Tests bounding rectangles, so a click just outside an oval's curve but within its corner
    // still counts.
    for (std::size_t k = 0; k < picture_.nodes.size(); ++k)
        if (NodeRect(k).contains(at)) return static_cast<int>(k);
    return -1;
}

void TGraphWin::NodeClicked(QPointF at, bool twice) {
    const int k = NodeAt(at);
    if (k < 0) return;
    const analysis::PictureNode& node = picture_.nodes[static_cast<std::size_t>(k)];
    // Other nodes without a rule number, and the object already at the centre, do not respond.
    if (node.kind == analysis::PictureNode::Kind::Rule && node.rule > 0) {
        if (twice)
            emit RuleOpened(node.rule);
        else
            emit RuleChosen(node.rule);
        return;
    }
    // node lies in picture_, which the redraw replaces, so it must not be used after this call.
    if (node.kind == analysis::PictureNode::Kind::Object && !twice && !node.centre)
        ShowObject(node.object.str());
}

void TGraphWin::SaveBtnClick() {
    // Nothing has been drawn yet, so there is nothing to save.
    if (dot_.empty()) return;
    if (!saveDialog_->Execute()) return;
    std::string path = saveDialog_->Path();
    // A name whose ending PictureFileOf does not recognise gets .svg added: "scheme" becomes
    // "scheme.svg".
    if (!layout::PictureFileOf(path)) path += ".svg";
    SaveTo(path);
}

void TGraphWin::SaveTo(const std::string& path) {
    const auto kind = layout::PictureFileOf(path);
    // A DOT file is a kind PictureFileOf knows, so it passes SaveBtnClick unchanged and is refused
    // here.
    if (!kind || *kind == layout::PictureFile::Dot)
        throw kb::KbError("рисунок сохраняется в файл .svg или .png"_w);
    ui::BusyCursor busy;
    // Made from the DOT text and not from the scene, so zoom, position and the frame around a
    // marked rule do not get into the file.
    layout::SavePicture(dot_, path);
}
