import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Calvix

// The install state of one item and what can be done in it: Install; Installing with progress
// and Cancel; Installed with Open folder and Remove; Update available with the reason; Updating.
Frame {
    id: controls
    required property Installer installer
    required property string contentId
    required property string itemName
    // The item as the store has it (a Content), or undefined to have the installer read it.
    property var content
    readonly property int installState: installer.revision, installer.state(contentId)
    readonly property real progress: installer.revision, installer.progress(contentId)
    readonly property string reason: installer.revision, installer.updateReason(contentId)
    readonly property string errorString: installer.revision, installer.errorString(contentId)
    readonly property bool busy: installState === Installer.Installing || installState === Installer.Updating

    background: Rectangle { color: "white"; radius: 8; border.color: "#e1e4e8" }
    Accessible.role: Accessible.Grouping
    Accessible.name: qsTr("Install %1").arg(itemName)

    ColumnLayout {
        width: parent.width
        spacing: 8
        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            Label {
                objectName: "installStateText"
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                font.bold: true
                color: controls.installState === Installer.UpdateAvailable ? "#b06000"
                     : controls.installState === Installer.Installed ? "#188038" : "#3c4043"
                text: controls.installState === Installer.Install ? qsTr("Not installed")
                    : controls.installState === Installer.Installing ? qsTr("Installing\u2026")
                    : controls.installState === Installer.Updating ? qsTr("Updating\u2026")
                    : controls.installState === Installer.UpdateAvailable ? qsTr("Update available: %1").arg(controls.reason)
                    : qsTr("Installed")
            }
            Button {
                objectName: "installButton"
                visible: controls.installState === Installer.Install
                highlighted: true
                text: qsTr("Install")
                Accessible.name: qsTr("Install %1").arg(controls.itemName)
                onClicked: controls.installer.install(controls.content !== undefined ? controls.content : controls.contentId, 0)
            }
            Button {
                objectName: "updateButton"
                visible: controls.installState === Installer.UpdateAvailable
                highlighted: true
                text: qsTr("Update")
                Accessible.name: qsTr("Update %1").arg(controls.itemName)
                onClicked: controls.installer.update(controls.contentId)
            }
            Button {
                objectName: "cancelInstallButton"
                visible: controls.busy
                text: qsTr("Cancel")
                Accessible.name: qsTr("Cancel installing %1").arg(controls.itemName)
                onClicked: controls.installer.cancel(controls.contentId)
            }
            Button {
                objectName: "openFolderButton"
                visible: controls.installState === Installer.Installed || controls.installState === Installer.UpdateAvailable
                text: qsTr("Open folder")
                Accessible.name: qsTr("Open the folder of %1").arg(controls.itemName)
                onClicked: Qt.openUrlExternally(controls.installer.folder(controls.contentId))
            }
            Button {
                objectName: "removeButton"
                visible: controls.installState === Installer.Installed || controls.installState === Installer.UpdateAvailable
                text: qsTr("Remove")
                Accessible.name: qsTr("Remove %1").arg(controls.itemName)
                onClicked: controls.installer.uninstall(controls.contentId)
            }
        }
        ProgressBar {
            objectName: "installProgress"
            Layout.fillWidth: true
            visible: controls.busy
            indeterminate: controls.progress < 0
            value: Math.max(0, controls.progress)
            Accessible.name: qsTr("Progress of installing %1").arg(controls.itemName)
        }
        Label {
            objectName: "installError"
            Layout.fillWidth: true
            visible: controls.errorString !== ""
            wrapMode: Text.Wrap
            color: "#b3261e"
            text: controls.errorString
        }
    }
}
