import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// What a list shows instead of rows: loading, an error with a retry, or nothing found. An error
// says what failed and what to do; the failed address is shown on demand.
Item {
    id: pane
    property bool loading: false
    property string errorString: ""
    // A headline for errorString, such as "The items could not be loaded".
    property string errorTitle: ""
    // The addresses that failed, shown under "Details".
    property string errorDetails: ""
    property int count: 0
    property string emptyText: qsTr("Nothing here yet")
    signal retry()

    visible: count === 0
    onErrorStringChanged: detailsShown = false
    property bool detailsShown: false

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(parent.width - 40, 460)
        spacing: 12

        BusyIndicator {
            Layout.alignment: Qt.AlignHCenter
            running: pane.loading && pane.errorString === ""
            visible: running
        }
        Label {
            Layout.fillWidth: true
            visible: pane.errorString !== "" && pane.errorTitle !== ""
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            font.pixelSize: 17
            font.bold: true
            text: pane.errorTitle
        }
        Label {
            objectName: "statusText"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            color: pane.errorString !== "" ? "#b3261e" : "#5f6368"
            font.pixelSize: 15
            text: pane.errorString !== "" ? pane.errorString
                : pane.loading ? qsTr("Loading\u2026") : pane.emptyText
        }
        RowLayout {
            Layout.alignment: Qt.AlignHCenter
            visible: pane.errorString !== ""
            spacing: 8
            Button {
                objectName: "retryButton"
                text: qsTr("Try again")
                highlighted: true
                onClicked: pane.retry()
            }
            Button {
                visible: pane.errorDetails !== ""
                flat: true
                text: pane.detailsShown ? qsTr("Hide details") : qsTr("Details")
                onClicked: pane.detailsShown = !pane.detailsShown
            }
        }
        TextArea {
            objectName: "errorDetails"
            Layout.fillWidth: true
            visible: pane.detailsShown
            readOnly: true
            selectByMouse: true
            wrapMode: Text.WrapAnywhere
            font.family: "monospace"
            text: pane.errorDetails
            Accessible.name: qsTr("Failed address")
        }
    }
}
