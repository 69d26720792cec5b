#pragma once

#include "common/frame/BaseFormUnit.h"

class DataGrid;
class Dataset;
class QCheckBox;
class QPushButton;
class QWidget;

// What the two study forms share: the question grid (three lines a row, the two cell buttons of
// "Задание"), the bottom panel with the two "авто" boxes, and the showing of the current
// question's document and picture. Viewers a study form creates are its own windows and go with
// it; a viewer that existed before is reused and stays.
class StudyForm : public TBaseForm {
    Q_OBJECT
public:
    ~StudyForm() override;

    DataGrid *ehQuestList = nullptr;
    QWidget *pnBottom = nullptr;
    QCheckBox *cbLib = nullptr;
    QCheckBox *cbPict = nullptr;
    QPushButton *bbLib = nullptr;
    QPushButton *bbPict = nullptr;
    QPushButton *bExit = nullptr;

    // The current question's library document (reloaded every time) and picture.
    void bbLibClick();
    void bbPictClick();

protected:
    explicit StudyForm(QWidget *owner);

    // The question grid over questions, and the bottom panel; both still to be laid out.
    void buildQuestions(Dataset *questions);
    // After a move to a question: enables bbLib and bbPict by the row and shows what the checked
    // boxes ask for, the picture first or the document first.
    enum class Order { DocumentFirst, PictureFirst };
    void followQuestion(Order order);

private:
    bool hasValue(const char *field) const;
    void followDocument();
    void followPicture();

    Dataset *m_questions = nullptr;
};
