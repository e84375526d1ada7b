#pragma once
#include <QApplication>

// The application object.
class App : public QApplication {
    Q_OBJECT
public:
    App(int& argc, char** argv);

    // Sets the three program constants.
    void Event_Open();
    // "About Tessaro...", wherever it is chosen.
    void _FileAboutTessaro_Action();
};
