import QtQuick
import QtQuick.Controls

// Five stars for a rating of 0 to 100.
Row {
    id: stars
    property int rating: 0
    property int size: 14
    spacing: 1
    Accessible.name: qsTr("Rated %1 of 100").arg(rating)

    Repeater {
        model: 5
        Label {
            required property int index
            text: "\u2605"
            font.pixelSize: stars.size
            color: stars.rating >= (index + 1) * 20 - 10 ? "#f5a623" : "#d3d6db"
        }
    }
}
