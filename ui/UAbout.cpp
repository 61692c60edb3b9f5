/*
 * Builds the whole box in its constructor: a title, a read-only credits field sized to its text,
 * and an OK button that closes the dialog. The order matters for the credits: the text goes in
 * first, since both the centring and the height are worked out from the finished document.
 */
#include "ui/UAbout.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QtMath>

TAboutBox* AboutBox = nullptr;

TAboutBox::TAboutBox() {
    setObjectName("AboutBox");
    setWindowTitle(QStringLiteral("О программе"));
    auto* panel = new QFrame(this);
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Sunken);
    panel->setLineWidth(2);
    ProductName = new QLabel(QStringLiteral("Оболочка экспертной системы"), panel);
    ProductName->setObjectName("ProductName");
    ProductName->setAlignment(Qt::AlignCenter);
    QFont title = ProductName->font();
    title.setBold(true);
    title.setPointSize(title.pointSize() + 2);
    ProductName->setFont(title);

    // KB_VERSION stands between string literals in the text below, so it must itself be a string
    // literal.
    Comments = new QTextEdit(panel);
    Comments->setObjectName("Comments");
    Comments->setReadOnly(true);
    Comments->setFrameShape(QFrame::NoFrame);
    // With no scroll bar, a line below the field's edge could not be seen to exist; the height set
    // further down has to hold them all.
    Comments->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Short lines: each credit line fits the field unbroken.
    Comments->setPlainText(QStringLiteral("Оболочка для построения\n"
                                          "экспертных систем на продукционных\n"
                                          "правилах с коэффициентами доверия.\n\n"
                                          "Версия " KB_VERSION "\n"
                                          "Разработка: коллектив авторов проекта."));
    QTextCursor all(Comments->document());
    // Alignment belongs to each paragraph, so the whole document is selected for the format to
    // reach every line.
    all.select(QTextCursor::Document);
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    all.mergeBlockFormat(centred);
    // As high as its lines (each one unbroken), so that none is cut off whatever the font.
    const QTextDocument* doc = Comments->document();
    // Each "\n" starts a new block, the blank line included, so this text counts as 6 line heights
    // plus the margin above and below, rounded up to a whole pixel.
    Comments->setFixedSize(300, doc->blockCount() * Comments->fontMetrics().lineSpacing() +
                                    qCeil(2 * doc->documentMargin()));
    QPalette menuColour = Comments->palette();
    // A text field paints its background with the Base colour; giving it the dialog's Window
    // colour makes the credits look like part of the panel.
    menuColour.setColor(QPalette::Base, palette().color(QPalette::Window));
    Comments->setPalette(menuColour);

    auto* inside = new QVBoxLayout(panel);
    inside->setContentsMargins(12, 12, 12, 12);
    inside->setSpacing(10);
    inside->addWidget(ProductName);
    inside->addWidget(Comments);

    OKButton = ui::NewOkButton(this, "OKButton");
    auto* column = new QVBoxLayout(this);
    column->addWidget(panel);
    column->addWidget(OKButton, 0, Qt::AlignHCenter);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
    // The size is fixed last, when the layout holds everything it has to measure.
    FixSize();
}
