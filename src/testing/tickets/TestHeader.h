#pragma once

#include <QDateTime>
#include <QObject>

class QDateTimeEdit;
class QLabel;
class QWidget;
class Tdm;
struct TestChoice;

// The date of the next testing after a test on `date` under a regulation of `years` years: the
// day before, that many years on (a whole number), or 365 days a year rounded half to even, less
// one; a Saturday or a Sunday moves back to the Friday. The time of day is kept.
QDateTime CalcNextDateTime(const QDateTime &date, double years);

// A date field as the forms that start a test show it.
QDateTimeEdit *makeDateField(const QString &name, QWidget *parent);

// The person, the regulation and the two dates a test starts with, as the composer and the
// ticket-set form show them: the staff and regulation choosers they open, and the next testing
// date, which follows the testing date by the rule until the user sets it himself. The choosers
// write into the choice it is given, and it shows that one; they are made over the data module it
// is given. The form owns the widgets; this only drives them.
class TestHeader : public QObject {
    Q_OBJECT
public:
    struct Fields {
        QLabel *fio = nullptr;
        QLabel *firm = nullptr;
        QLabel *post = nullptr;
        QLabel *title = nullptr;
        QDateTimeEdit *date = nullptr;
        QLabel *nextCaption = nullptr;
        QDateTimeEdit *nextDate = nullptr;
    };

    // Today as the testing date and the next one three years on, the next-date pair hidden.
    TestHeader(const Tdm &dataModule, TestChoice &choice, QWidget *form, const Fields &fields);

    // The staff chooser with "Выбрать"; a person chosen is shown.
    void choosePerson();
    // The read-only regulation chooser with "Выбрать"; a regulation chosen is shown, with the
    // next-date pair when it records a next date.
    void chooseRegulation();
    // The chosen person and regulation as the choice state holds them, where they are set.
    void showChoice();
    // The form itself sets the next date: the user's own setting is not taken as made.
    void setNextDate(const QDateTime &value);

private:
    void dateChanged();

    TestChoice &m_choice;
    const Tdm &m_dm;
    QWidget *m_form;
    Fields m_f;
    bool m_autoNextDate = true;
    bool m_assigning = false;
};
