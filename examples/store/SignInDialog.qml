import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Calvix

// Signing in to the current provider; the platform keeps the login (in memory for the built-in one).
Dialog {
    id: dialog
    property Account account
    property string providerName: ""
    title: qsTr("Sign in to %1").arg(providerName)
    modal: true
    focus: true
    onOpened: { password.text = ""; user.forceActiveFocus() }

    Connections {
        target: dialog.account
        function onSignedInChanged() { if (dialog.account.signedIn) dialog.close() }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 8
        Label {
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            color: "#5f6368"
            text: qsTr("Signed in, you can rate items and write comments.")
        }
        Label { text: qsTr("Login name") }
        TextField {
            id: user
            objectName: "signInUser"
            Layout.fillWidth: true
            Accessible.name: qsTr("Login name")
            onAccepted: password.forceActiveFocus()
        }
        Label { text: qsTr("Password") }
        TextField {
            id: password
            objectName: "signInPassword"
            Layout.fillWidth: true
            echoMode: TextInput.Password
            Accessible.name: qsTr("Password")
            onAccepted: dialog.submit()
        }
        Label {
            Layout.fillWidth: true
            visible: dialog.account && dialog.account.errorString !== ""
            wrapMode: Text.Wrap
            color: "#b3261e"
            text: dialog.account ? dialog.account.errorString : ""
        }
    }

    function submit() {
        if (!account.busy)
            account.signIn(user.text, password.text)
    }

    footer: DialogButtonBox {
        Button {
            objectName: "signInButton"
            text: dialog.account && dialog.account.busy ? qsTr("Signing in\u2026") : qsTr("Sign in")
            enabled: user.text !== "" && !(dialog.account && dialog.account.busy)
            highlighted: true
            onClicked: dialog.submit()
        }
        Button {
            text: qsTr("Cancel")
            DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
        }
    }
}
