#pragma once
#include <QWidget>

class QLabel;
class QPushButton;

// The About box: the program's name, version, description and author line. Non-modal, and at
// most one at a time.
class AboutBox : public QWidget {
    Q_OBJECT
public:
    AboutBox();

    QLabel* STtitle = nullptr;
    QLabel* STversion = nullptr;
    QWidget* Separator1 = nullptr;
    QLabel* STdescription = nullptr;
    QPushButton* PushButton1 = nullptr;

    void PushButton1_Action();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Event_Open();
};

// "Version 1.2.3".
QString VersionLine(int major, int minor, int bug);

// Shows the About box: the open one when there is one, else a new one.
AboutBox& ShowAboutBox();
