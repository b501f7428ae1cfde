import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Calvix

// What is installed (onlyUpdates false) or what has updates (true), with what can be done.
Page {
    id: page
    required property InstalledModel model
    required property Installer installer
    property bool onlyUpdates: false
    signal back()
    title: onlyUpdates ? qsTr("Updates") : qsTr("Installed")
    focus: true
    Accessible.name: title
    Keys.onEscapePressed: page.back()

    background: Rectangle { color: "#fafbfc" }
    header: ToolBar {
        background: Rectangle { color: "white"; Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: "#e1e4e8" } }
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 8
            anchors.rightMargin: 12
            spacing: 12
            ToolButton {
                text: "\u2190 " + qsTr("Back")
                onClicked: page.back()
                Accessible.name: qsTr("Back to the list")
            }
            Label {
                Layout.fillWidth: true
                font.pixelSize: 18
                font.bold: true
                elide: Text.ElideRight
                text: page.onlyUpdates ? (page.model.updateCount > 0 ? qsTr("%n updates", "", page.model.updateCount) : qsTr("Updates"))
                                       : qsTr("Installed (%1)").arg(page.model.count)
            }
            BusyIndicator {
                Layout.preferredHeight: 28
                Layout.preferredWidth: 28
                running: page.model.checking
                visible: running
            }
            Button {
                objectName: "checkUpdatesButton"
                visible: page.onlyUpdates
                enabled: !page.model.checking
                text: qsTr("Check again")
                onClicked: page.model.checkUpdates()
            }
            Button {
                objectName: "updateAllButton"
                visible: page.onlyUpdates
                enabled: page.model.updateCount > 0
                highlighted: true
                text: qsTr("Update all")
                Accessible.name: qsTr("Update all")
                onClicked: page.installer.updateAll()
            }
        }
    }

    ListView {
        id: list
        objectName: page.onlyUpdates ? "updateList" : "installedList"
        anchors.fill: parent
        anchors.margins: 16
        spacing: 8
        clip: true
        focus: true
        keyNavigationEnabled: true
        activeFocusOnTab: true
        model: page.model
        Accessible.role: Accessible.List
        Accessible.name: page.title
        ScrollBar.vertical: ScrollBar {}
        delegate: Frame {
            id: row
            required property int index
            required property var model
            readonly property string contentId: model.id
            readonly property string name: model.name
            readonly property string version: model.version
            readonly property string xdgType: model.xdgType
            readonly property string destination: model.destination
            readonly property string fileName: model.fileName
            readonly property bool updateAvailable: model.updateAvailable
            readonly property string updateReason: model.updateReason
            readonly property int installState: page.installer.revision, page.installer.state(contentId)
            readonly property bool shown: !page.onlyUpdates || updateAvailable || installState === Installer.Updating
            readonly property string errorString: page.installer.revision, page.installer.errorString(contentId)
            width: list.width
            height: shown ? implicitHeight : 0
            visible: shown
            Accessible.role: Accessible.ListItem
            Accessible.name: page.onlyUpdates ? qsTr("%1: %2").arg(name).arg(updateReason) : name
            background: Rectangle {
                color: "white"
                radius: 8
                border.width: row.ListView.isCurrentItem && list.activeFocus ? 2 : 1
                border.color: row.ListView.isCurrentItem && list.activeFocus ? "#1a73e8" : "#e1e4e8"
            }
            RowLayout {
                width: parent.width
                spacing: 12
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Label { Layout.fillWidth: true; text: row.name; font.bold: true; elide: Text.ElideRight }
                    Label {
                        Layout.fillWidth: true
                        color: "#5f6368"
                        elide: Text.ElideMiddle
                        // The Updates page shows the versions; the Installed page where the files are.
                        text: [row.version !== "" ? qsTr("version %1").arg(row.version) : "", row.fileName, row.xdgType,
                               page.onlyUpdates ? "" : row.destination].filter(part => part !== "").join("  \u00b7  ")
                    }
                    Label {
                        Layout.fillWidth: true
                        visible: row.updateAvailable
                        color: "#b06000"
                        wrapMode: Text.Wrap
                        text: qsTr("Update: %1").arg(row.updateReason)
                    }
                    ProgressBar {
                        Layout.fillWidth: true
                        visible: row.installState === Installer.Updating
                        indeterminate: (page.installer.revision, page.installer.progress(row.contentId)) < 0
                        value: Math.max(0, (page.installer.revision, page.installer.progress(row.contentId)))
                    }
                    Label {
                        Layout.fillWidth: true
                        visible: row.errorString !== ""
                        color: "#b3261e"
                        wrapMode: Text.Wrap
                        text: row.errorString
                    }
                }
                Button {
                    visible: row.updateAvailable && row.installState === Installer.UpdateAvailable
                    highlighted: true
                    text: qsTr("Update")
                    Accessible.name: qsTr("Update %1").arg(row.name)
                    onClicked: page.installer.update(row.contentId)
                }
                Button {
                    visible: !page.onlyUpdates
                    text: qsTr("Open folder")
                    Accessible.name: qsTr("Open the folder of %1").arg(row.name)
                    onClicked: Qt.openUrlExternally(page.installer.folder(row.contentId))
                }
                Button {
                    visible: !page.onlyUpdates
                    enabled: row.installState !== Installer.Updating
                    text: qsTr("Remove")
                    Accessible.name: qsTr("Remove %1").arg(row.name)
                    onClicked: page.installer.uninstall(row.contentId)
                }
            }
        }
    }
    Label {
        objectName: "emptyText"
        anchors.centerIn: parent
        visible: page.onlyUpdates ? page.model.updateCount === 0 && !page.model.checking : page.model.count === 0
        color: "#5f6368"
        text: page.onlyUpdates ? (page.model.errorString !== "" ? page.model.errorString : qsTr("Everything is up to date."))
                               : qsTr("Nothing installed yet. Open an item and choose Install.")
    }
}
