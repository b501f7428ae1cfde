import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Calvix

// The category tree at the side: "All categories" first, then each category indented by its
// depth. Moving with the arrows applies the highlighted category at once.
Pane {
    id: pane
    property alias model: list.model
    property alias list: list
    // The ids a search should cover: the chosen category and everything below it.
    property var selectedIds: []
    // The chosen category's name; empty for all.
    property string selectedName: ""
    // True while the providers are still read: "Loading…", not "No categories".
    property bool waiting: false
    // True when there is no provider at all: the pane stays quiet, the main page explains.
    property bool unavailable: false
    padding: 0
    background: Rectangle { color: "#f3f4f6" }
    palette.highlightedText: "#174ea6"
    Accessible.name: qsTr("Categories")

    function choose(row) {
        list.currentIndex = row
    }

    function rowName(row) {
        if (row < 0 || !model)
            return ""
        const index = model.index(row, 0)
        return model.data(index) || ""
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Label {
            Layout.fillWidth: true
            Layout.margins: 14
            text: qsTr("Categories")
            font.bold: true
            font.pixelSize: 13
            font.capitalization: Font.AllUppercase
            color: "#5f6368"
        }

        ListView {
            id: list
            objectName: "categoryList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            currentIndex: -1
            activeFocusOnTab: true
            keyNavigationEnabled: true
            highlightFollowsCurrentItem: true
            Accessible.role: Accessible.List
            Accessible.name: qsTr("Categories")
            ScrollBar.vertical: ScrollBar {}
            // The row under the arrows is the filter: no Enter needed.
            onCurrentIndexChanged: {
                pane.selectedIds = currentIndex < 0 ? [] : pane.model.subtreeIds(currentIndex)
                pane.selectedName = pane.rowName(currentIndex)
            }
            Keys.onUpPressed: event => {
                if (currentIndex <= 0) currentIndex = -1
                else decrementCurrentIndex()
            }
            Keys.onDownPressed: event => {
                if (currentIndex < count - 1) incrementCurrentIndex()
            }
            Keys.onEscapePressed: currentIndex = -1

            header: ItemDelegate {
                id: allItem
                width: ListView.view.width
                text: qsTr("All categories")
                leftPadding: 16
                focusPolicy: Qt.NoFocus
                highlighted: list.currentIndex < 0
                font.bold: highlighted
                Accessible.role: Accessible.ListItem
                Accessible.name: text
                Accessible.selected: highlighted
                background: Rectangle {
                    color: allItem.highlighted ? "#dbe7fb" : allItem.hovered ? "#e8eaed" : "transparent"
                    border.width: list.activeFocus && allItem.highlighted ? 2 : 0
                    border.color: "#1a73e8"
                }
                onClicked: pane.choose(-1)
            }

            delegate: ItemDelegate {
                id: row
                objectName: "categoryRow"
                required property int index
                required property string id
                required property string name
                required property string displayName
                required property int depth
                width: ListView.view.width
                leftPadding: 16 + depth * 16
                text: displayName !== "" ? displayName : name
                focusPolicy: Qt.NoFocus
                highlighted: ListView.isCurrentItem
                font.bold: highlighted
                Accessible.role: Accessible.ListItem
                Accessible.name: text
                Accessible.selected: highlighted
                background: Rectangle {
                    color: row.highlighted ? "#dbe7fb" : row.hovered ? "#e8eaed" : "transparent"
                    // The keyboard's place is always visible while the list has the focus.
                    border.width: row.ListView.view.activeFocus && row.highlighted ? 2 : 0
                    border.color: "#1a73e8"
                }
                onClicked: { pane.choose(index); list.forceActiveFocus() }
            }

            StatusPane {
                anchors.fill: parent
                anchors.topMargin: list.headerItem ? list.headerItem.height : 0
                visible: !pane.unavailable && (list.count === 0 || errorString !== "")
                count: list.count
                loading: pane.waiting || (pane.model ? pane.model.loading : false)
                errorString: pane.model ? pane.model.errorString : ""
                errorDetails: pane.model ? pane.model.errorUrl.toString() : ""
                emptyText: qsTr("No categories")
                onRetry: pane.model.retry()
            }
        }
    }
}
