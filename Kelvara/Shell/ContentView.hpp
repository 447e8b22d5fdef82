#pragma once
// Root of the main window: the sidebar of the twelve pages and the detail
// column showing the selected page. It creates every page model once, owns
// them for the life of the window and hands them to the page views; every
// page that needs the cycle gets the same CycleModel. It also presents the
// first-run agreement sheet and pushes the exchanger volumes into the plant
// options while the exchanger designs belong to the current cycle.
#include "Kelvara/Shell/AppModule.hpp"

#include <QTimer>
#include <QWidget>

#include <memory>
#include <optional>
#include <string>

class AgreementSheet;
class CFDModel;
class ComponentLibraryStore;
class CompressorModel;
class CycleModel;
class HeatExchangerModel;
class OffDesignModel;
class ProjectStore;
class QListWidget;
class QListWidgetItem;
class QSplitter;
class TransientModel;
class TurbineModel;

class ContentView : public QWidget {
    Q_OBJECT
public:
    // Delay between the sidebar coming on screen and the agreement check.
    static constexpr int agreementCheckDelayMs = 300;

    explicit ContentView(QWidget* parent = nullptr);
    ~ContentView() override;

    // The page shown in the detail column; none shows the CO₂ properties page.
    std::optional<AppModule> selection() const { return m_selection; }
    void select(std::optional<AppModule> module);

    CycleModel& cycleModel() const { return *m_cycleModel; }
    TurbineModel& turbineModel() const { return *m_turbineModel; }
    CompressorModel& compressorModel() const { return *m_compressorModel; }
    HeatExchangerModel& heatExchangerModel() const { return *m_heatExchangerModel; }
    OffDesignModel& offDesignModel() const { return *m_offDesignModel; }
    TransientModel& transientModel() const { return *m_transientModel; }
    CFDModel& cfdModel() const { return *m_cfdModel; }
    ProjectStore& projectStore() const { return *m_projectStore; }
    ComponentLibraryStore& libraryStore() const { return *m_libraryStore; }

    // Whether the agreement sheet is to be shown, and the sheet while it is.
    bool showAgreement() const { return m_showAgreement; }
    AgreementSheet* agreementSheet() const { return m_sheet; }

    QWidget* sidebar() const { return m_sidebar; }
    QListWidget* sidebarList() const { return m_list; }
    // The page view in the detail column.
    QWidget* detailPage() const { return m_page; }

    // Pushes the exchanger page's CO₂-side volumes into the cycle's plant
    // options when results exist and the exchanger designs were made for them.
    void syncExchangerVolumes();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildSidebar();
    QWidget* makePage(std::optional<AppModule> module);
    void showDetail();
    void syncSidebarSelection();
    void sidebarSelectionChanged();

    void checkAgreement();
    void agreementChanged(int version);
    void setShowAgreement(bool show);
    void presentOrCloseSheet();

    void exchangerDesignKeyChanged();
    void cycleResultsChanged();

    // State, created in this order when the window is built.
    std::optional<AppModule> m_selection = AppModule::cycle;
    std::unique_ptr<CycleModel> m_cycleModel;
    std::unique_ptr<TurbineModel> m_turbineModel;
    std::unique_ptr<CompressorModel> m_compressorModel;
    std::unique_ptr<HeatExchangerModel> m_heatExchangerModel;
    std::unique_ptr<OffDesignModel> m_offDesignModel;
    std::unique_ptr<TransientModel> m_transientModel;
    std::unique_ptr<CFDModel> m_cfdModel;
    std::unique_ptr<ProjectStore> m_projectStore;
    std::unique_ptr<ComponentLibraryStore> m_libraryStore;
    bool m_showAgreement = false;

    // Last texts seen by the two exchanger-volume hooks, which run only when
    // their text changes.
    std::string m_seenDesignKey;
    std::string m_seenCycleLinkKey;

    QSplitter* m_splitter = nullptr;
    QWidget* m_sidebar = nullptr;
    QListWidget* m_list = nullptr;
    QWidget* m_detail = nullptr;
    QWidget* m_page = nullptr;
    AgreementSheet* m_sheet = nullptr;
    QTimer m_agreementTimer;
    bool m_updatingList = false;
};
