import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Window 2.15
import "../components"

// Message or question: icon, title and a body that wraps at words. With cancelVisible it asks
// with "Yes" (accept) and "No" (reject), otherwise it has one "Ok" (accept). The dialog grows
// with its body, up to the window's height; a body longer still scrolls: a message is never cut.
// While it is open the message has the keys, so that keys meant for the box behind it (the one
// whose value it warns about) go nowhere: Enter or Escape closes it (a question answers "No":
// only a click says "Yes"), other keys are dropped. The focus goes back where it was after.
Dialog {
    id: dialog
    objectName: "customMessageDialog"
    property bool cancelVisible: false
    // 0 exit, 1 logout: which question the head bar asked.
    property int exitType: 0
    property url iconSource: ""
    property string titleText: ""
    property string bodyText: ""

    function setSource(iconUrl, title, text) {
        iconSource = iconUrl;
        titleText = title;
        bodyText = text;
    }
    // The least height; a longer body makes the dialog taller.
    function setHeight(value) { minimumHeight = Style.s(value) }
    property real minimumHeight: Style.s(160)
    readonly property real maximumHeight: parent ? Math.max(minimumHeight, parent.height - Style.s(40)) : Infinity
    // The height that shows the whole body without scrolling.
    readonly property real wantedHeight: topPadding + bottomPadding + titleRow.height + Style.s(8) + messageText.implicitHeight
                                         + Style.s(6) + buttons.height

    modal: true
    // The keys are the message's from the moment it opens, not from a later turn of the event
    // loop: keys already on their way would still reach the box behind it.
    focus: true
    closePolicy: Popup.NoAutoClose
    // Where the focus was when the message opened.
    property Item focusBefore: null
    onAboutToShow: focusBefore = parent ? parent.Window.activeFocusItem : null
    onOpened: keyCatcher.forceActiveFocus()
    onClosed: {
        if (focusBefore && focusBefore.visible && focusBefore.enabled)
            focusBefore.forceActiveFocus();
        focusBefore = null;
    }
    width: Style.s(405)
    height: Math.min(maximumHeight, Math.max(minimumHeight, wantedHeight))
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? (parent.height - height) / 2 : 0
    padding: Style.s(16)
    header: null
    footer: null
    background: Rectangle { radius: Style.s(8); color: Style.white; border.color: Style.border }

    contentItem: Item {
        Item {
            id: keyCatcher
            objectName: "messageKeys"
            focus: true
            Keys.onPressed: {
                event.accepted = true;
                if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Escape) {
                    if (dialog.cancelVisible)
                        dialog.reject();
                    else
                        dialog.accept();
                }
            }
        }
        Row {
            id: titleRow
            spacing: Style.s(10)
            Image {
                width: Style.s(28)
                height: Style.s(28)
                source: dialog.iconSource
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: dialog.titleText
                textFormat: Text.PlainText
                font.family: Style.fontFamily
                font.pixelSize: Style.fontLarge
                font.weight: Font.Medium
                color: Style.textDark
            }
        }
        Flickable {
            id: body
            objectName: "messageBody"
            anchors.top: titleRow.bottom
            anchors.topMargin: Style.s(8)
            anchors.bottom: buttons.top
            anchors.bottomMargin: Style.s(6)
            width: parent.width
            clip: true
            contentWidth: width
            contentHeight: messageText.implicitHeight
            boundsBehavior: Flickable.StopAtBounds
            interactive: contentHeight > height
            ScrollBar.vertical: ScrollBar {
                objectName: "messageScrollBar"
                policy: body.interactive ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
            }
            Text {
                id: messageText
                objectName: "messageText"
                // Room for the scroll bar of a body too long for the window.
                width: body.width - Style.s(10)
                text: dialog.bodyText
                font.family: Style.fontFamily
                font.pixelSize: Style.fontNormal
                color: Style.textGrey
                // Long paths and names without spaces break anywhere rather than run out.
                wrapMode: Text.WrapAtWordBoundaryOrAnywhere
                // Messages quote names the operator typed: shown as typed, never as markup.
                textFormat: Text.PlainText
            }
        }
        Row {
            id: buttons
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            spacing: Style.s(12)
            DialogBlueButton {
                objectName: "yesButton"
                visible: dialog.cancelVisible
                text: qsTr("Yes")
                onClicked: dialog.accept()
            }
            DialogBlueButton {
                objectName: "noButton"
                visible: dialog.cancelVisible
                text: qsTr("No")
                onClicked: dialog.reject()
            }
            DialogBlueButton {
                objectName: "okButton"
                visible: !dialog.cancelVisible
                text: qsTr("Ok")
                onClicked: dialog.accept()
            }
        }
    }
}
