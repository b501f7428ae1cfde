import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Calvix

// The category tree at the side: "All" first, then each category indented by its depth.
Pane {
    id: pane
    property alias model: list.model
    property alias list: list
    // The ids a search should cover: the chosen category and everything below it.
    property var selectedIds: []
    padding: 0
    background: Rectangle { color: "#f3f4f6" }
    palette.highlightedText: "#174ea6"


    function choose(row) {
        list.currentIndex = row
        selectedIds = row < 0 ? [] : model.subtreeIds(row)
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

        ItemDelegate {
            id: allItem
            Layout.fillWidth: true
            text: qsTr("All categories")
            leftPadding: 16
            highlighted: list.currentIndex < 0
            background: Rectangle { color: allItem.highlighted ? "#dbe7fb" : allItem.hovered ? "#e8eaed" : "transparent" }
            font.bold: highlighted
            onClicked: pane.choose(-1)
        }

        ListView {
            id: list
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            currentIndex: -1
            activeFocusOnTab: true
            keyNavigationEnabled: true
            highlightFollowsCurrentItem: true
            ScrollBar.vertical: ScrollBar {}
            Keys.onReturnPressed: pane.choose(currentIndex)
            Keys.onEnterPressed: pane.choose(currentIndex)
            Keys.onSpacePressed: pane.choose(currentIndex)
            Keys.onEscapePressed: pane.choose(-1)

            delegate: ItemDelegate {
                id: row
                required property int index
                required property string id
                required property string name
                required property string displayName
                required property int depth
                width: ListView.view.width
                leftPadding: 16 + depth * 16
                text: displayName !== "" ? displayName : name
                highlighted: ListView.isCurrentItem
                font.bold: highlighted
                background: Rectangle {
                    color: row.highlighted ? "#dbe7fb" : row.hovered ? "#e8eaed" : "transparent"
                    border.width: row.ListView.view.activeFocus && row.highlighted ? 1 : 0
                    border.color: "#1a73e8"
                }
                onClicked: pane.choose(index)
            }

            StatusPane {
                anchors.fill: parent
                count: list.count
                loading: pane.model ? pane.model.loading : false
                errorString: pane.model ? pane.model.errorString : ""
                emptyText: qsTr("No categories")
                onRetry: pane.model.reload()
            }
        }
    }
}
