/*
 * Declares a scrollable page that receives its data through setDesign. The class has no member for
 * the design or the unit system, so a change of either has to be passed in by another call.
 */
#pragma once
// The "Section" tab of the compressor page: the design's warnings, the
// meridional section beside the velocity triangles, and a note on the
// method.
#include "EngineeringUnits/UnitSystem.hpp"

#include "CompressorDesign/CompressorDesignRecord.hpp"

#include <QScrollArea>
#include <QStringList>

#include <vector>

// These types are only forward-declared, so code that calls into a widget returned by the
// accessors must include that widget's own header.
class MeridionalSketchView;
class QGroupBox;
class QLabel;
class QVBoxLayout;
class TrianglesView;

class CompressorSectionView : public QScrollArea {
    Q_OBJECT
public:
    static inline const QString methodNote = QStringLiteral(
        "Backswept centrifugal impeller with splitters, vaneless diffuser and volute. Loss set after Oh, Yoon & "
        "Chung (1997); real-gas CO₂ properties at every station.");

    explicit CompressorSectionView(QWidget* parent = nullptr);
    void setDesign(const CompressorDesign& d, UnitSystem units);

    QStringList warningTexts() const;
    QGroupBox* sketchBox() const { return m_sketchBox; }
    QGroupBox* trianglesBox() const { return m_trianglesBox; }
    MeridionalSketchView* sketch() const { return m_sketch; }
    TrianglesView* triangles() const { return m_triangles; }
    QLabel* method() const { return m_method; }

private:
    QVBoxLayout* m_warnings = nullptr;
    // Plain pointers: clearing the vector deletes no widget, and a widget deleted elsewhere has to
    // be taken out of it as well.
    std::vector<QWidget*> m_warningLines;
    QGroupBox* m_sketchBox = nullptr;
    QGroupBox* m_trianglesBox = nullptr;
    MeridionalSketchView* m_sketch = nullptr;
    TrianglesView* m_triangles = nullptr;
    QLabel* m_method = nullptr;
};
