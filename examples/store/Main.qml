import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Window
import Calvix

ApplicationWindow {
    id: window
    width: 1280
    height: 800
    visible: true
    title: qsTr("Calvix Store")

    property list<url> providerFiles
    // When set: search for this and open the first item found (used for screenshots).
    property string openSearch: ""
    readonly property bool openFirstItem: openSearch !== ""
    // True once a provider's catalog is on screen; the screenshot mode waits for it.
    readonly property bool settled: manager.ready && !categories.loading && !contents.loading
                                    && grid.count > 0 && (!openFirstItem || stack.depth > 1)

    ProviderManager {
        id: manager
        providerFiles: window.providerFiles
    }
    CategoryModel { id: categories }
    ContentModel {
        id: contents
        pageSize: 24
        search: window.openSearch
        categoryIds: categoryPane.selectedIds
        sortMode: sortBox.currentValue
    }

    function chooseProvider(row) {
        if (row < 0 || row >= manager.providers.rowCount())
            return
        const provider = manager.providerAt(row)
        categoryPane.choose(-1)
        categories.provider = provider
        contents.provider = provider
        stack.pop(null)
    }

    function openItem(row) {
        if (row < 0 || row >= grid.count)
            return
        stack.push(detailComponent, { content: contents.data(contents.index(row, 0), ContentModel.ContentRole),
                                      provider: contents.provider })
    }

    Connections {
        target: manager.providers
        function onRowsInserted() {
            if (providerBox.currentIndex < 0)
                providerBox.currentIndex = 0
            window.chooseProvider(providerBox.currentIndex)
        }
        function onModelReset() { providerBox.currentIndex = manager.providers.rowCount() > 0 ? 0 : -1 }
    }
    Connections {
        target: contents
        function onLoadingChanged() {
            if (window.openFirstItem && !contents.loading && grid.count > 0 && stack.depth === 1)
                window.openItem(0)
        }
    }

    Shortcut { sequence: StandardKey.Find; onActivated: searchField.forceActiveFocus() }
    Shortcut { sequence: "Ctrl+R"; onActivated: { categories.reload(); contents.reload() } }

    header: ToolBar {
        implicitHeight: 60
        background: Rectangle {
            color: "white"
            Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: "#e1e4e8" }
        }
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 8
            anchors.rightMargin: 12
            spacing: 12
            Label {
                text: qsTr("Calvix Store")
                font.pixelSize: 20
                font.bold: true
                color: "#1a73e8"
                Layout.leftMargin: 8
                Layout.rightMargin: 8
            }
            ComboBox {
                id: providerBox
                Layout.preferredWidth: 220
                model: manager.providers
                textRole: "name"
                currentIndex: -1
                displayText: currentIndex < 0 ? (manager.ready ? qsTr("No provider") : qsTr("Loading providers\u2026")) : currentText
                onActivated: index => window.chooseProvider(index)
                Accessible.name: qsTr("Provider")
            }
            TextField {
                id: searchField
                text: window.openSearch
                Layout.fillWidth: true
                Layout.maximumWidth: 520
                placeholderText: qsTr("Search (Ctrl+F)")
                selectByMouse: true
                onTextEdited: searchDelay.restart()
                onAccepted: { searchDelay.stop(); contents.search = text; grid.forceActiveFocus() }
                Keys.onDownPressed: grid.forceActiveFocus()
                Timer { id: searchDelay; interval: 350; onTriggered: contents.search = searchField.text }
            }
            Item { Layout.fillWidth: true }
            Label { text: qsTr("Sort by"); color: "#5f6368" }
            ComboBox {
                id: sortBox
                Layout.preferredWidth: 150
                textRole: "text"
                valueRole: "value"
                // The values of Provider::SortMode.
                model: [{ text: qsTr("Newest"), value: 0 }, { text: qsTr("Name"), value: 1 },
                        { text: qsTr("Rating"), value: 2 }, { text: qsTr("Downloads"), value: 3 }]
                Accessible.name: qsTr("Sort order")
            }
        }
    }

    footer: ToolBar {
        implicitHeight: 34
        background: Rectangle { color: "#f3f4f6"; Rectangle { width: parent.width; height: 1; color: "#e1e4e8" } }
        RowLayout {
            anchors.fill: parent
            Label {
                Layout.leftMargin: 12
                color: "#5f6368"
                text: manager.errorString !== "" ? manager.errorString
                    : contents.errorString !== "" ? qsTr("Could not load the items")
                    : contents.totalItems === 1 ? qsTr("Showing the only item")
                    : contents.totalItems >= 0 ? qsTr("Showing %1 of %2 items").arg(grid.count).arg(contents.totalItems)
                    : grid.count === 1 ? qsTr("1 item") : qsTr("%1 items").arg(grid.count)
            }
            Item { Layout.fillWidth: true }
            BusyIndicator {
                Layout.preferredHeight: 22
                Layout.preferredWidth: 22
                running: contents.loading && grid.count > 0
                visible: running
            }
            Label {
                Layout.rightMargin: 12
                color: "#80868b"
                text: qsTr("Arrows to move, Enter to open, Esc to go back")
            }
        }
    }

    SplitView {
        anchors.fill: parent

        CategoryPane {
            id: categoryPane
            SplitView.preferredWidth: 240
            SplitView.minimumWidth: 160
            model: categories
        }

        StackView {
            id: stack
            objectName: "stack"
            SplitView.fillWidth: true
            initialItem: gridPage
            onDepthChanged: if (depth === 1) grid.forceActiveFocus()
        }
    }

    Component {
        id: detailComponent
        DetailPage {
            onBack: stack.pop()
            Component.onCompleted: forceActiveFocus()
        }
    }

    Page {
        id: gridPage
        background: Rectangle { color: "#fafbfc" }

        GridView {
            id: grid
            objectName: "grid"
            anchors.fill: parent
            anchors.margins: 12
            model: contents
            focus: true
            clip: true
            keyNavigationEnabled: true
            activeFocusOnTab: true
            readonly property int columns: Math.max(1, Math.floor(width / 220))
            cellWidth: Math.floor(width / columns)
            cellHeight: cellWidth * 0.62 + 100
            ScrollBar.vertical: ScrollBar {}
            Component.onCompleted: forceActiveFocus()
            Keys.onReturnPressed: window.openItem(currentIndex)
            Keys.onEnterPressed: window.openItem(currentIndex)
            delegate: Item {
                id: cell
                required property int index
                required property var model
                width: grid.cellWidth
                height: grid.cellHeight
                ItemCard {
                    anchors.fill: parent
                    anchors.margins: 8
                    index: cell.index
                    name: cell.model.name
                    summary: cell.model.summary
                    rating: cell.model.rating
                    downloads: cell.model.downloads
                    previewUrl: cell.model.previewUrl
                    content: cell.model.content
                    highlighted: cell.GridView.isCurrentItem
                    viewFocused: grid.activeFocus
                    onActivated: { grid.currentIndex = cell.index; window.openItem(cell.index) }
                }
            }
        }

        StatusPane {
            anchors.fill: parent
            count: grid.count
            loading: contents.loading || !manager.ready
            errorString: contents.errorString
            emptyText: providerBox.count === 0 ? qsTr("No provider: start the store with --provider-file URL")
                : contents.search !== "" ? qsTr("No items match \u201c%1\u201d").arg(contents.search)
                : qsTr("No items in this category")
            onRetry: contents.reload()
        }
    }
}
