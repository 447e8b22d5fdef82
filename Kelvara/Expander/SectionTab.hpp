#pragma once
// The "Section" tab of the expander page: the design's warnings, the
// meridional section (or the wheel and nozzle section of a bucket wheel)
// beside the velocity triangles, and the method note of the kind.
#include "EngineeringUnits/UnitSystem.hpp"
#include "TurbineDesign/TurbineRecords.hpp"

#include <QScrollArea>
#include <QString>

#include <vector>

class MeridionalSketchView;
class QGroupBox;
class QLabel;
class QVBoxLayout;
class TrianglesView;

class SectionTab : public QScrollArea {
    Q_OBJECT
public:
    static QString sketchTitle(TurbineKind kind);

    explicit SectionTab(QWidget* parent = nullptr);
    void setContent(const TurbineDesign& design, UnitSystem units);

    QStringList warningTexts() const;
    QGroupBox* sketchBox() const { return m_sketchBox; }
    QGroupBox* trianglesBox() const { return m_trianglesBox; }
    MeridionalSketchView* sketch() const { return m_sketch; }
    TrianglesView* triangles() const { return m_triangles; }
    QLabel* methodNote() const { return m_method; }

private:
    QVBoxLayout* m_warnings = nullptr;
    std::vector<QWidget*> m_warningLines;
    QGroupBox* m_sketchBox = nullptr;
    QGroupBox* m_trianglesBox = nullptr;
    MeridionalSketchView* m_sketch = nullptr;
    TrianglesView* m_triangles = nullptr;
    QLabel* m_method = nullptr;
};
