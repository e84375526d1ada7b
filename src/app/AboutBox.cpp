/*
 * Builds a fixed-size window with absolutely placed labels, a sunken rule and an OK button, then
 * fills them from the program-wide name, description and author strings and the version numbers.
 * The constructor lays out placeholder texts and fonts. Event_Open runs last in the constructor
 * and replaces them with the real texts, the sans-serif font and one shared blue text colour. The
 * texts are therefore read once, when a box is built, so GlobalUniversal must be set by then. The
 * OK button and Escape both close the box through PushButton1_Action.
 */
#include "app/AboutBox.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QKeyEvent>

#include "Version.h"
#include "app/GlobalUniversal.h"
#include "framework/WindowInstance.h"

namespace {

// Text sizes are the design's, in pixels of its fixed layout.
QFont SizedFont(const QFont& base, int pixels, bool bold = false) {
    // Starts from a copy of the base font, so the family and other attributes stay; only the pixel
    // size and the weight change.
    QFont font = base;
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

}  // namespace

AboutBox::AboutBox() {
    setWindowTitle("About...");
    setFixedSize(327, 234);

    STtitle = new QLabel("Name", this);
    STtitle->setGeometry(20, 14, 287, 28);
    STtitle->setFont(SizedFont(font(), 24, true));
    STtitle->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    STversion = new QLabel("Version", this);
    STversion->setGeometry(145, 46, 162, 14);
    STversion->setFont(SizedFont(font(), 12));
    STversion->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    auto* rule = new QFrame(this);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);
    rule->setGeometry(20, 63, 287, 4);
    Separator1 = rule;

    STdescription = new QLabel("Description", this);
    STdescription->setGeometry(20, 79, 287, 64);
    STdescription->setFont(SizedFont(font(), 12));
    STdescription->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    STdescription->setWordWrap(true);

    PushButton1 = new QPushButton("OK", this);
    PushButton1->setGeometry(238, 194, 69, 20);
    PushButton1->setFont(SizedFont(font(), 12));
    PushButton1->setDefault(true);
    PushButton1->setAutoDefault(true);
    // A click runs PushButton1_Action, the same path Escape takes in keyPressEvent.
    connect(PushButton1, &QPushButton::clicked, this, [this] { PushButton1_Action(); });

    // Runs last because it writes into the labels created above.
    Event_Open();
}

void AboutBox::Event_Open() {
    using namespace GlobalUniversal;
    setWindowTitle("About " + AppName);
    // Only the title and description change family; STversion keeps the widget font family set in
    // the constructor.
    STtitle->setFont(SizedFont(QFont(SansSerifFont()), 24, true));
    STdescription->setFont(SizedFont(QFont(SansSerifFont()), 12));
    // The title's palette is copied, and only WindowText changes, so all three labels get one
    // colour while keeping the title's other roles.
    QPalette colored = STtitle->palette();
    colored.setColor(QPalette::WindowText, QColor(70, 98, 176));
    for (QLabel* label : {STtitle, STdescription, STversion}) label->setPalette(colored);
    STtitle->setText(AppName);
    // Major 1, Minor 2 and Bug 3 give "Version 1.2.3".
    STversion->setText(VersionLine(tessaro::version::Major, tessaro::version::Minor, tessaro::version::Bug));
    // A blank line separates the author from the description; word wrap lets the text flow within
    // the 287 by 64 pixel label.
    STdescription->setText(AppDescription + "\n\n" + AppAuthor);
}

void AboutBox::PushButton1_Action() { close(); }

void AboutBox::keyPressEvent(QKeyEvent* event) {
    // Escape closes it as well as Return, as any box with one button does.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        PushButton1_Action();
        return;
    }
    // Escape with any modifier, and every other key, goes to the base handler.
    QWidget::keyPressEvent(event);
}

QString VersionLine(int major, int minor, int bug) {
    return QStringLiteral("Version %1.%2.%3").arg(major).arg(minor).arg(bug);
}

AboutBox& ShowAboutBox() {
    // Function-local static: it is built on the first call, and the same holder serves every later
    // call.
    static framework::WindowInstance<AboutBox> instance;
    AboutBox& box = instance.get();
    // Showing, raising and activating brings a box that is already open to the front with the
    // focus.
    box.show();
    box.raise();
    box.activateWindow();
    return box;
}
