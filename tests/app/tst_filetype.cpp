#include <QtTest>

class Test_tst_filetype : public QObject
{
    Q_OBJECT
};

QTEST_MAIN(Test_tst_filetype)
#include "tst_filetype.moc"
