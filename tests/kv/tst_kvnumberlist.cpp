#include <QtTest>

class Test_tst_kvnumberlist : public QObject
{
    Q_OBJECT
};

QTEST_MAIN(Test_tst_kvnumberlist)
#include "tst_kvnumberlist.moc"
