import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// What a list shows instead of rows: loading, an error with a retry, or nothing found.
Item {
    id: pane
    property bool loading: false
    property string errorString: ""
    property int count: 0
    property string emptyText: qsTr("Nothing here yet")
    signal retry()

    visible: count === 0 || errorString !== ""

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(parent.width - 40, 420)
        spacing: 12

        BusyIndicator {
            Layout.alignment: Qt.AlignHCenter
            running: pane.loading && pane.errorString === ""
            visible: running
        }
        Label {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            color: pane.errorString !== "" ? "#b3261e" : "#5f6368"
            font.pixelSize: 15
            text: pane.errorString !== "" ? pane.errorString
                : pane.loading ? qsTr("Loading\u2026") : pane.emptyText
        }
        Button {
            Layout.alignment: Qt.AlignHCenter
            visible: pane.errorString !== ""
            text: qsTr("Try again")
            onClicked: pane.retry()
        }
    }
}
