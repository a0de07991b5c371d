// The real assistant panel over a preview model, for tests that drive it from
// outside through the X server. It reads one command a line on its standard
// input and answers on its standard output:
//   show | focus     shows the panel without or with focus, then "done"
//   frame            "frame X Y W H"
//   saved            "saved KEY=VALUE …" for every saved frame
//   grab PATH        saves a screenshot of the whole screen, then "done"
//   prompt           "prompt TEXT": the composer's text as the model holds it
//   quit
// It starts with "ready WINDOW-ID" and reports "interaction NAME" as the
// controller tells them. The global shortcuts are the real ones on the X
// server, handed to the model as the application does.
#include "ModelFixture.h"

#include "overlay/panel/AssistantOverlay.h"
#include "overlay/panel/AssistantPanel.h"
#include "overlay/panel/OverlayController.h"
#include "overlay/shortcuts/SystemShortcuts.h"

#include <QApplication>
#include <QPixmap>
#include <QScreen>
#include <QSocketNotifier>
#include <QTextStream>

#include <cstdio>
#include <iostream>
#include <string>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    ModelFixture fixture;
    const std::unique_ptr<SpyAppModel> model = fixture.makeModel(true);
    model->setTutorialVisible(false);
    const AssistantOverlay overlay = installAssistantOverlay(*model, *fixture.settings, false);
    overlay.controller.onInteraction = [](const QString &interaction) {
        std::cout << "interaction " << interaction.toStdString() << std::endl;
    };
    const std::unique_ptr<ShortcutService> shortcuts = makeSystemShortcuts(*fixture.settings);
    shortcuts->action = [&model](ShortcutAction action, bool fast) { model->handle(action, fast); };
    std::cout << "ready " << overlay.panel.winId() << std::endl;

    QSocketNotifier input(fileno(stdin), QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        std::string line;
        if (!std::getline(std::cin, line) || line == "quit") {
            input.setEnabled(false);
            QApplication::quit();
            return;
        }
        const QString command = QString::fromStdString(line);
        if (command == QStringLiteral("show") || command == QStringLiteral("focus")) {
            overlay.controller.show(command == QStringLiteral("focus"));
        } else if (command == QStringLiteral("frame")) {
            const QRect frame = overlay.panel.frame();
            std::cout << "frame " << frame.x() << ' ' << frame.y() << ' ' << frame.width() << ' '
                      << frame.height() << std::endl;
            return;
        } else if (command == QStringLiteral("saved")) {
            std::cout << "saved";
            for (const QString &key : fixture.settings->allKeys()) {
                if (key.startsWith(QStringLiteral("overlay.v2.frame.")))
                    std::cout << ' ' << key.toStdString() << '='
                              << fixture.settings->value(key).toString().toStdString();
            }
            std::cout << std::endl;
            return;
        } else if (command == QStringLiteral("prompt")) {
            std::cout << "prompt " << model->prompt().toStdString() << std::endl;
            return;
        } else if (command.startsWith(QStringLiteral("grab "))) {
            QGuiApplication::primaryScreen()->grabWindow(0).save(command.mid(5));
        }
        std::cout << "done " << line << std::endl;
    });
    return QApplication::exec();
}
