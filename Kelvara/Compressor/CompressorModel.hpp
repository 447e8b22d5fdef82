#pragma once
// Model of the compressor page: the inputs being edited, which of the cycle's
// compressors is designed, the last design (with its performance map once
// computed) or the message of the last failure, and the cycle's compressor
// efficiency beside a duty taken from it. Designs run in the background on a
// copy of the inputs; after each successful design the map is computed in a
// second background task and stored only while the shown design still has
// the inputs it was computed for. Design runs are numbered so that only the
// newest stores its outcome.
//
// Created once by the main window; the compressor page edits it, the
// off-design, transients and projects pages and the report read its design.
#include "Kelvara/Common/LatestRun.hpp"

#include "BraytonCycle/CycleResults.hpp"
#include "CompressorDesign/CompressorDesignRecord.hpp"
#include "CompressorDesign/CompressorInputs.hpp"

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <variant>
#include <vector>

class CompressorModel : public QObject {
    Q_OBJECT
public:
    using Duty = CompressorInputs::Duty;

    // Speed fractions and points per line of the page's map.
    static const std::vector<double>& mapSpeedFractions();
    static constexpr int mapPointsPerLine = 34;

    explicit CompressorModel(QObject* parent = nullptr);
    ~CompressorModel() override;

    const CompressorInputs& inputs() const { return m_inputs; }
    // An equal record changes nothing.
    void setInputs(const CompressorInputs& inputs);
    Duty duty() const { return m_duty; }
    void setDuty(Duty duty);

    const std::optional<CompressorDesign>& design() const { return m_design; }
    const std::optional<QString>& errorMessage() const { return m_designRun.error(); }
    bool running() const { return m_designRun.running(); }
    bool mapRunning() const { return m_mapRunning; }
    std::optional<double> cycleEfficiency() const { return m_cycleEfficiency; }
    bool dutyFromCycle() const { return m_dutyFromCycle; }

    // Takes the chosen compressor's duty from the cycle into the inputs,
    // records the cycle's compressor efficiency and designs; without results
    // nothing happens.
    void takeDuty(const std::optional<CycleResults>& results);
    // What the message line says when the duty on the page is not the one
    // `results` give for the chosen compressor: the results changed since the
    // duty was taken, or the other compressor was chosen and its duty not yet
    // taken. Nothing for a duty never taken from the cycle.
    std::optional<QString> dutyNotice(const std::optional<CycleResults>& results) const;
    static inline const QString stillMainText = QStringLiteral(
        "The duty is still the main compressor's: take duty to design the recompressor.");
    static inline const QString stillRecompressorText = QStringLiteral(
        "The duty is still the recompressor's: take duty to design the main compressor.");
    void runDesign();
    // The map of the current design, in the background.
    void computeMap();

    // The designer and the map function the runs call; tests replace them to
    // hold a run back. Empty functions restore the real ones.
    using Designer = std::function<CompressorDesign(const CompressorInputs&)>;
    using Mapper = std::function<std::vector<SpeedLine>(const CompressorDesign&)>;
    void setDesigner(Designer designer);
    void setMapper(Mapper mapper);

signals:
    void inputsChanged();
    void dutyChanged();
    void designChanged();
    void errorMessageChanged();
    void runningChanged();
    void mapRunningChanged();
    void cycleEfficiencyChanged();
    void dutyFromCycleChanged();

private:
    using DesignOutcome = std::variant<CompressorDesign, QString>;
    void updateMapRunning();

    CompressorInputs m_inputs;
    Duty m_duty = Duty::main;
    std::optional<CompressorDesign> m_design;
    bool m_mapRunning = false;
    std::optional<double> m_cycleEfficiency;
    bool m_dutyFromCycle = false;
    std::optional<CompressorInputs> m_taken;  // the inputs as the last take of the duty left them
    Duty m_takenFor = Duty::main;
    Designer m_designer;
    Mapper m_mapper;
    LatestRun<DesignOutcome> m_designRun{this};
    bool m_mapWhenIdle = false;  // a design arrived: map it once the run has ended
    int m_mapsOutstanding = 0;
};
