#pragma once
// The sheet in which one library entry is edited: its texts, its rating
// lines and its cycle starting point. It works on its own copy of the entry;
// "Save" (Return) hands the copy to `save`, "Cancel" (Escape) calls `cancel`
// and drops it. The editor checks nothing: every text and number is taken
// as typed.
#include "Kelvara/Common/LibraryRecords.hpp"

#include <QDialog>

#include <functional>

class PresetEditor;
class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

class LibraryEditor : public QDialog {
    Q_OBJECT
public:
    LibraryEditor(const LibraryItem& item, std::function<void(const LibraryItem&)> save,
                  std::function<void()> cancel, QWidget* parent = nullptr);

    // The working copy.
    const LibraryItem& item() const { return m_item; }

    // The text field of the labelled row ("Name", "Family", …, "Source");
    // null for "Description", which is multi-line, and unknown labels.
    QLineEdit* textField(const QString& label) const;
    QPlainTextEdit* descriptionField() const { return m_description; }
    QCheckBox* presetSwitch() const { return m_presetSwitch; }
    // Shown while the working copy has a starting point; null otherwise.
    PresetEditor* presetEditor() const { return m_presetEditor; }
    QPushButton* addRatingButton() const { return m_addRating; }
    QPushButton* saveButton() const { return m_saveButton; }
    QPushButton* cancelButton() const { return m_cancelButton; }
    // The label and value fields and the remove button of each rating row, in order.
    struct RatingRow {
        QUuid id;
        QLineEdit* label = nullptr;
        QLineEdit* value = nullptr;
        QPushButton* remove = nullptr;
    };
    const std::vector<RatingRow>& ratingRows() const { return m_ratingRows; }

    void reject() override;

private:
    void rebuildRatings();
    void setHasPreset(bool on);

    LibraryItem m_item;
    std::function<void(const LibraryItem&)> m_save;
    std::function<void()> m_cancel;

    std::vector<std::pair<QString, QLineEdit*>> m_textFields;
    QPlainTextEdit* m_description = nullptr;
    QWidget* m_ratingsBox = nullptr;
    QVBoxLayout* m_ratingsLayout = nullptr;
    std::vector<RatingRow> m_ratingRows;
    QPushButton* m_addRating = nullptr;
    QCheckBox* m_presetSwitch = nullptr;
    QVBoxLayout* m_presetSlot = nullptr;
    PresetEditor* m_presetEditor = nullptr;
    QPushButton* m_saveButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
};
