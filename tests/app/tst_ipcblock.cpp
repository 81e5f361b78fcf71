#include <QtTest>

class Test_tst_ipcblock : public QObject
{
    Q_OBJECT
};

QTEST_MAIN(Test_tst_ipcblock)
#include "tst_ipcblock.moc"
