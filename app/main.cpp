#include "brelvoapplication.h"
#include "brelvosplash.h"
#include "ipcblock.h"
#include "kvlogger.h"
#include "mainwindow.h"
#include "startup.h"

#include <QPixmap>
#include <QTimer>

using namespace Qt::StringLiterals;

int main(int argc, char** argv)
{
    Kv::Logger logger;
    logger.init(u"brelvo"_s, u"stdout"_s, 1, Startup::logLevel);
    Kv::Logger::setSLogger(&logger);
    qInstallMessageHandler(Kv::Logger::qtMessageHandler);

    int exitCode = 0;
    {
        BrelvoApplication app(argc, argv);
        const QStringList arguments = QCoreApplication::arguments();
        IpcBlock block;
        const bool firstInstance = block.claimFirstInstance();

        const Startup::HandOver handOver = Startup::handOver(arguments);
        if (handOver == Startup::HandOver::Refused) {
            exitCode = Startup::failureExitCode;
        } else if (firstInstance) {
            exitCode = Startup::runGuarded([handOver] {
                if (handOver == Startup::HandOver::Nothing) {
                    const QPixmap picture(u":/Images/splash.png"_s);
                    if (!picture.isNull())
                        new BrelvoSplash(picture, 3); // deletes itself
                }
                MainWindow window(nullptr);
                window.init();
                window.show();
                QCoreApplication::processEvents();
                QTimer::singleShot(100, &window, &MainWindow::startIdleAction);
                return QCoreApplication::exec();
            });
        }
        // Leaving the scope removes the block this process made and drops the lock, then the
        // argument list and the application object go, before the logger.
    }
    // Qt may still report during static destruction; it must not reach a logger that is gone.
    qInstallMessageHandler(nullptr);
    Kv::Logger::setSLogger(nullptr);
    return exitCode;
}
