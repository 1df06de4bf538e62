#include <QtTest>
class TestStudentSummaryDialog : public QObject { Q_OBJECT };
QTEST_MAIN(TestStudentSummaryDialog)
#include "test_student_summary_dialog.moc"
