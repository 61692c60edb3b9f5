// The picture window GraphWin ("Схема базы знаний"): the rule network around an object
// (analysis/network.h) or how the last consultation went (analysis/howpicture.h), laid out by
// Graphviz (layout/graphviz.h) and shown as SVG. Above it the object (with completion over the
// object table), the steps towards the premises and the conclusions, and the commands; beside it
// a legend of the marks. The wheel zooms, dragging pans, "Вписать" fits the picture to the
// window. Clicking an object draws the network around it; clicking a rule tells RuleChosen, a
// double click RuleOpened (the main window selects the rule, or opens its editor). "Сохранить
// как..." writes the picture as SVG or PNG.
//
// Modeless, like the check window. It draws only what it is asked to (never the whole base: the
// network keeps within its limit of nodes) and computes nothing of its own: the nodes, their
// marks and the arrows are the core's.
#pragma once

#include "analysis/picture.h"

#include <QDialog>
#include <QGraphicsView>

#include <memory>
#include <string>

class QGraphicsRectItem;
class QGraphicsSvgItem;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QSvgRenderer;

namespace ui {
class FileDialog;
}

// The view of the picture: the wheel zooms about the cursor, a drag pans, a click that did not
// move is told with where it fell (scene coordinates).
class GraphView : public QGraphicsView {
    Q_OBJECT
  public:
    explicit GraphView(QWidget* parent);
    void Zoom(double factor);

  signals:
    void Clicked(QPointF at);
    void DoubleClicked(QPointF at);

  protected:
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

  private:
    QPoint pressedAt_;
};

class TGraphWin : public QDialog {
    Q_OBJECT
  public:
    explicit TGraphWin(QWidget* owner);
    ~TGraphWin() override;

    // Shows the window with the network around the object named obj (Windows-1251); an empty
    // name keeps the object shown before.
    void ShowObject(const std::string& obj);
    // The network around the object rule r concludes (or else tests), with the rule marked.
    void ShowRule(int r);
    // How the last consultation went; nothing when no consultation is recorded.
    void ShowHow();
    // A line of the how window's tree (Windows-1251): a rule's line shows that rule, a value's
    // line its object; another line nothing.
    void ShowHowLine(const std::string& text);
    // Writes the picture shown to path: SVG or PNG by its extension.
    void SaveTo(const std::string& path);

    // What is drawn, for the tests: the picture and where node k lies (scene coordinates).
    const analysis::Picture& Shown() const { return picture_; }
    QRectF NodeRect(std::size_t k) const;
    GraphView* View() const { return View_; }

  signals:
    void RuleChosen(int rule); // a rule (1-based) was clicked
    void RuleOpened(int rule); // ... double-clicked

  private:
    void DrawBtnClick();
    void SaveBtnClick();
    void Draw(analysis::Picture picture, int markedRule = 0);
    void Present();
    void NodeClicked(QPointF at, bool twice);
    int NodeAt(QPointF at) const;

    QLineEdit* ObjEdit;
    QSpinBox* UpSpin;
    QSpinBox* DownSpin;
    QPushButton* DrawBtn;
    QPushButton* FitBtn;
    QPushButton* SaveBtn;
    QLabel* Status; // what is shown, or the warning of the picture
    QLabel* Legend;
    GraphView* View_;

    std::unique_ptr<ui::FileDialog> saveDialog_;
    std::unique_ptr<QSvgRenderer> renderer_;
    QGraphicsSvgItem* item_ = nullptr;
    QGraphicsRectItem* mark_ = nullptr;
    analysis::Picture picture_;
    std::string dot_; // of the picture shown
};

extern TGraphWin* GraphWin;
