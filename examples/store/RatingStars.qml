import QtQuick
import QtQuick.Controls

// Five stars for a rating of 0 to 100. Interactive: a click, or the arrows and Enter, rate.
Item {
    id: stars
    property int rating: 0
    property int size: 14
    property bool interactive: false
    // The stars under the mouse or the arrows while choosing.
    property int pending: -1
    signal rated(int rating)
    implicitWidth: row.implicitWidth
    implicitHeight: row.implicitHeight
    activeFocusOnTab: interactive
    Accessible.role: interactive ? Accessible.Slider : Accessible.StaticText
    Accessible.name: interactive ? qsTr("Your rating: %1 of 5 stars").arg(Math.round((pending >= 0 ? pending : rating) / 20))
                                 : qsTr("Rated %1 of 100").arg(rating)
    readonly property int shown: pending >= 0 ? pending : rating

    Keys.enabled: interactive
    Keys.onLeftPressed: pending = Math.max(20, (pending >= 0 ? pending : rating) - 20)
    Keys.onRightPressed: pending = Math.min(100, (pending >= 0 ? pending : Math.max(rating, 0)) + 20)
    Keys.onReturnPressed: if (pending >= 0) { rated(pending); pending = -1 }
    Keys.onEnterPressed: if (pending >= 0) { rated(pending); pending = -1 }
    Keys.onSpacePressed: if (pending >= 0) { rated(pending); pending = -1 }
    onActiveFocusChanged: if (!activeFocus) pending = -1

    Rectangle {
        // The keyboard's place, while the stars have it.
        visible: stars.activeFocus
        x: -3; y: -2
        width: stars.width + 6; height: stars.height + 4
        radius: 4
        color: "transparent"
        border.color: "#1a73e8"
        border.width: 2
    }

    Row {
        id: row
        spacing: 1
        Repeater {
            model: 5
            Label {
                required property int index
                text: "\u2605"
                font.pixelSize: stars.size
                color: stars.shown >= (index + 1) * 20 - 10 ? (stars.interactive ? "#e37400" : "#f5a623") : "#d3d6db"
                MouseArea {
                    anchors.fill: parent
                    enabled: stars.interactive
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onEntered: stars.pending = (parent.index + 1) * 20
                    onExited: stars.pending = -1
                    onClicked: { stars.rated((parent.index + 1) * 20); stars.pending = -1 }
                }
            }
        }
    }
}
