import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// One item of the grid: its preview (or a placeholder), name, rating and downloads.
ItemDelegate {
    id: card
    required property int index
    required property string name
    required property string summary
    required property int rating
    required property int downloads
    required property url previewUrl
    required property var content
    // The Installer.State of the item, and the progress of an install (-1: unknown).
    property int installState: 0
    property real installProgress: -1
    readonly property string installText: installState === 1 ? (installProgress >= 0 ? qsTr("Installing %1%").arg(Math.round(installProgress * 100)) : qsTr("Installing…"))
        : installState === 2 ? qsTr("Installed")
        : installState === 3 ? qsTr("Update available")
        : installState === 4 ? qsTr("Updating…") : ""
    // Whether the grid holding the card has the keyboard.
    property bool viewFocused: false
    signal activated()

    padding: 0
    Accessible.role: Accessible.Button
    Accessible.name: name
    Accessible.description: [qsTr("Rated %1 of 100, %2 downloads").arg(rating).arg(downloads), installText]
                            .filter(part => part !== "").join(", ")
    // A name cut to two lines is shown in full on hover and on the keyboard's card.
    ToolTip.visible: nameLabel.truncated && (hovered || (highlighted && viewFocused))
    ToolTip.text: name
    ToolTip.delay: hovered ? 600 : 0
    onClicked: card.activated()

    background: Rectangle {
        radius: 10
        color: "white"
        // The current card stands out, more so while the grid has the keyboard.
        border.width: card.highlighted ? 2 : 1
        border.color: card.highlighted ? (card.viewFocused ? "#1a73e8" : "#8ab4f8")
                                       : card.hovered ? "#b9bec7" : "#e1e4e8"
    }

    contentItem: ColumnLayout {
        spacing: 6

        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: width * 0.62
            Layout.margins: 8
            Layout.bottomMargin: 0
            radius: 6
            clip: true
            color: "#eceff3"

            Image {
                id: preview
                anchors.fill: parent
                source: card.previewUrl
                asynchronous: true
                fillMode: Image.PreserveAspectCrop
                smooth: true
                mipmap: true
                visible: status === Image.Ready
            }
            // No picture, or one that did not load: the initial on a quiet background.
            Label {
                anchors.centerIn: parent
                visible: preview.status !== Image.Ready
                text: preview.status === Image.Loading ? "" : card.name.charAt(0).toUpperCase()
                font.pixelSize: 40
                font.bold: true
                color: "#a6adb8"
            }
            BusyIndicator {
                anchors.centerIn: parent
                running: preview.status === Image.Loading
                visible: running
            }
            // The install state, on the picture's corner.
            Label {
                objectName: "cardInstallState"
                visible: card.installText !== ""
                anchors.left: parent.left
                anchors.bottom: parent.bottom
                anchors.margins: 6
                text: card.installText
                font.pixelSize: 11
                font.bold: true
                color: "white"
                leftPadding: 6; rightPadding: 6; topPadding: 2; bottomPadding: 2
                background: Rectangle {
                    radius: 4
                    color: card.installState === 3 ? "#b06000" : card.installState === 2 ? "#188038" : "#1a73e8"
                }
            }
        }

        Label {
            id: nameLabel
            objectName: "cardName"
            Layout.fillWidth: true
            Layout.leftMargin: 10
            Layout.rightMargin: 10
            text: card.name
            font.pixelSize: 14
            font.bold: true
            elide: Text.ElideRight
            wrapMode: Text.Wrap
            maximumLineCount: 2
            // Room for exactly two lines of the label's own font, so the second is not elided away.
            Layout.preferredHeight: Math.max(implicitHeight, Math.ceil(2 * fontMetrics.lineSpacing))
            verticalAlignment: Text.AlignTop
            FontMetrics { id: fontMetrics; font: nameLabel.font }
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 10
            Layout.rightMargin: 10
            Layout.bottomMargin: 10
            RatingStars { rating: card.rating }
            Item { Layout.fillWidth: true }
            Label {
                text: qsTr("%1 downloads").arg(Number(card.downloads).toLocaleString(Qt.locale(), "f", 0))
                font.pixelSize: 12
                color: "#5f6368"
            }
        }
    }
}
