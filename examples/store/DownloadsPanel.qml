import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Calvix

// The window's downloads, newest first: progress, speed, cancel, and "Show in folder" once saved.
Drawer {
    id: panel
    property var downloads: []
    edge: Qt.RightEdge
    modal: false
    interactive: opened
    onOpened: list.forceActiveFocus()

    function sizeText(bytes) {
        return bytes >= 1048576 ? qsTr("%1 MB").arg((bytes / 1048576).toFixed(1))
             : bytes >= 1024 ? qsTr("%1 KB").arg(Math.round(bytes / 1024))
             : qsTr("%1 bytes").arg(bytes)
    }
    function localPath(url) {
        return decodeURIComponent(url.toString().replace(/^file:\/\//, ""))
    }

    background: Rectangle {
        color: "white"
        Rectangle { width: 1; height: parent.height; color: "#e1e4e8" }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 12
            Label {
                Layout.fillWidth: true
                text: qsTr("Downloads")
                font.pixelSize: 18
                font.bold: true
            }
            ToolButton {
                text: "\u2715"
                onClicked: panel.close()
                Accessible.name: qsTr("Close downloads")
                ToolTip.visible: hovered
                ToolTip.text: qsTr("Close (Esc)")
            }
        }

        ListView {
            id: list
            objectName: "downloadList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            spacing: 8
            activeFocusOnTab: true
            keyNavigationEnabled: true
            Accessible.role: Accessible.List
            Accessible.name: qsTr("Downloads")
            model: panel.downloads.slice().reverse()
            ScrollBar.vertical: ScrollBar {}
            Keys.onEscapePressed: panel.close()

            delegate: Frame {
                id: row
                required property var modelData
                required property int index
                readonly property var job: modelData
                readonly property bool running: job.state === FileDownload.Running
                readonly property bool saved: job.state === FileDownload.Finished
                width: ListView.view.width - 24
                x: 12
                Accessible.role: Accessible.ListItem
                Accessible.name: job.fileName + ", " + status.text
                background: Rectangle {
                    color: "white"
                    radius: 8
                    border.color: row.ListView.isCurrentItem && list.activeFocus ? "#1a73e8" : "#e1e4e8"
                    border.width: row.ListView.isCurrentItem && list.activeFocus ? 2 : 1
                }

                ColumnLayout {
                    width: parent.width
                    spacing: 4
                    Label {
                        Layout.fillWidth: true
                        text: row.job.fileName
                        font.bold: true
                        elide: Text.ElideMiddle
                        ToolTip.visible: nameArea.containsMouse && truncated
                        ToolTip.text: row.job.fileName
                        MouseArea { id: nameArea; anchors.fill: parent; hoverEnabled: true; acceptedButtons: Qt.NoButton }
                    }
                    Label {
                        Layout.fillWidth: true
                        visible: row.job.itemName !== ""
                        text: row.job.itemName
                        color: "#5f6368"
                        elide: Text.ElideRight
                    }
                    ProgressBar {
                        Layout.fillWidth: true
                        visible: row.running
                        value: row.job.progress
                        indeterminate: row.job.bytesTotal < 0
                        Accessible.name: qsTr("Progress")
                    }
                    Label {
                        id: status
                        objectName: "downloadStatus"
                        Layout.fillWidth: true
                        wrapMode: Text.Wrap
                        color: row.job.state === FileDownload.Failed ? "#b3261e" : row.saved ? "#188038" : "#5f6368"
                        text: {
                            const job = row.job
                            if (job.state === FileDownload.Running) {
                                const done = panel.sizeText(job.bytesReceived)
                                const of = job.bytesTotal >= 0 ? qsTr("%1 of %2").arg(done).arg(panel.sizeText(job.bytesTotal)) : done
                                // The speed, where FileDownload reports one.
                                return job.rate !== undefined && job.rate > 0 ? qsTr("%1, %2/s").arg(of).arg(panel.sizeText(job.rate)) : of
                            }
                            if (job.state === FileDownload.Failed)
                                return job.errorString
                            if (job.state === FileDownload.Finished)
                                return job.checksum === FileDownload.Matched ? qsTr("Saved and verified") : qsTr("Saved")
                            return qsTr("Cancelled")
                        }
                    }
                    RowLayout {
                        Layout.fillWidth: true
                        Item { Layout.fillWidth: true }
                        Button {
                            visible: row.running
                            text: qsTr("Cancel")
                            onClicked: row.job.abort()
                            Accessible.name: qsTr("Cancel the download of %1").arg(row.job.fileName)
                        }
                        Button {
                            visible: row.job.state === FileDownload.Failed || row.job.state === FileDownload.Idle
                            text: qsTr("Try again")
                            onClicked: row.job.start()
                            Accessible.name: qsTr("Download %1 again").arg(row.job.fileName)
                        }
                        Button {
                            visible: row.saved
                            text: qsTr("Show in folder")
                            onClicked: Qt.openUrlExternally(LocalFiles.folderOf(row.job.savedFile))
                            Accessible.name: qsTr("Show %1 in its folder").arg(row.job.fileName)
                            ToolTip.visible: hovered
                            ToolTip.text: panel.localPath(row.job.savedFile)
                        }
                    }
                }
            }

            Label {
                anchors.centerIn: parent
                visible: list.count === 0
                width: parent.width - 40
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                color: "#5f6368"
                text: qsTr("Nothing downloaded yet. Open an item and choose Download.")
            }
        }
    }
}
