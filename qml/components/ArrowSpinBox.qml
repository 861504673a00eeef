import QtQuick 2.15
import QtQuick.Controls 2.15
import an.qt.MainCtrl 1.0
import "."
import "../js/NumberRules.js" as Rules

// Editable spin box with arrows left and right; reports valueModified on Tab, Return or Enter.
// A typed point (or comma) is taken and the number rounded. A key the box cannot take is refused
// as MySpinBox refuses it: a shake, a red frame, the value before the typing shown again, and
// the characters after it refused as well.
SpinBox {
    id: control
    property int mBorderWidth: 0
    property color mBckColor: "#FFFFFF"
    from: 1
    to: 59
    editable: true
    wheelEnabled: true
    implicitWidth: Style.s(110)
    implicitHeight: Style.s(35)
    leftPadding: Style.s(28)
    rightPadding: Style.s(28)
    valueFromText: function(text) { var v = Rules.typedSteps(text, 0); return isNaN(v) ? control.value : v }
    readonly property bool refused: input.refused
    transform: Translate { id: shift }
    SequentialAnimation {
        id: shake
        NumberAnimation { target: shift; property: "x"; to: -Style.s(4); duration: 40 }
        NumberAnimation { target: shift; property: "x"; to: Style.s(4); duration: 60 }
        NumberAnimation { target: shift; property: "x"; to: -Style.s(2); duration: 50 }
        NumberAnimation { target: shift; property: "x"; to: 0; duration: 40 }
    }
    validator: RegularExpressionValidator {
        regularExpression: new RegExp(Rules.typedPattern(Math.min(control.from, control.to), Math.max(control.from, control.to), 0))
    }

    contentItem: TextInput {
        id: input
        property bool typing: false
        property bool refused: false
        // The value before the typing, put back when a key is refused.
        property int typedFrom: 0
        z: 2
        text: control.displayText
        font.family: Style.fontFamily
        font.pixelSize: Style.fontNormal
        color: control.enabled ? Style.textDark : Style.textLight
        horizontalAlignment: Qt.AlignHCenter
        verticalAlignment: Qt.AlignVCenter
        readOnly: !control.editable
        validator: control.validator
        inputMethodHints: Qt.ImhFormattedNumbersOnly
        selectByMouse: true
        // A value is taken once it lies in the range: "14" typed into 7..60 passes "1" on its way.
        function startTyping() {
            if (!typing) {
                typedFrom = control.value;
                typing = true;
            }
        }
        onTextEdited: typed()
        function typed() {
            startTyping();
            // A deletion after a refusal goes on from the kept value.
            refused = false;
            var steps = Rules.typedSteps(text, 0);
            if (!isNaN(steps) && steps >= Math.min(control.from, control.to) && steps <= Math.max(control.from, control.to))
                control.value = steps;
        }
        function refuse() {
            startTyping();
            refused = true;
            shake.restart();
            control.value = typedFrom;
            text = Qt.binding(function() { return control.displayText });
        }
        // The box shows the value taken ("7.6" typed shows 8); a refused typing is not taken.
        function taken() {
            text = Qt.binding(function() { return control.displayText });
            var wasRefused = refused;
            typing = false;
            refused = false;
            if (!wasRefused)
                control.valueModified();
        }
        // Leaving a refused typing shows the value kept.
        onActiveFocusChanged: {
            if (!activeFocus && refused) {
                text = Qt.binding(function() { return control.displayText });
                typing = false;
                refused = false;
            }
        }
        // A character key is refused, or a comma typed as the point, before the text takes it.
        Keys.onPressed: {
            var key = event.text;
            if (readOnly || !Rules.isCharacterKey(key, event.modifiers))
                return;
            // After a refusal the box shows the kept value and takes no character until a
            // deletion, Enter or the focus leaving: the keys after it would make another number.
            if (refused) {
                event.accepted = true;
                refuse();
                return;
            }
            var start = selectedText.length > 0 ? selectionStart : cursorPosition;
            var end = selectedText.length > 0 ? selectionEnd : cursorPosition;
            var after = Rules.typedText(text, start, end, key, Math.min(control.from, control.to),
                                        Math.max(control.from, control.to), 0, maximumLength);
            if (after === null) {
                event.accepted = true;
                refuse();
            } else if (key === ",") {
                event.accepted = true;
                remove(start, end);
                insert(start, ".");
                typed();
            }
        }
        Keys.onReturnPressed: { MainCtrl.showScreenKeyboard(false); taken(); }
        Keys.onEnterPressed: { MainCtrl.showScreenKeyboard(false); taken(); }
        Keys.onTabPressed: { taken(); event.accepted = false; }
        TapHandler {
            onTapped: {
                input.forceActiveFocus();
                MainCtrl.showScreenKeyboard(true);
            }
        }
    }
    down.indicator: Image {
        x: Style.s(4)
        anchors.verticalCenter: parent.verticalCenter
        width: Style.s(20)
        height: Style.s(20)
        source: control.down.pressed ? "qrc:/Image/spinbox_left_pressed.png"
              : control.down.hovered ? "qrc:/Image/spinbox_left_hovered.png" : "qrc:/Image/spinbox_left_normal.png"
    }
    up.indicator: Image {
        x: control.width - width - Style.s(4)
        anchors.verticalCenter: parent.verticalCenter
        width: Style.s(20)
        height: Style.s(20)
        source: control.up.pressed ? "qrc:/Image/spinbox_right_pressed.png"
              : control.up.hovered ? "qrc:/Image/spinbox_right_hovered.png" : "qrc:/Image/spinbox_right_normal.png"
    }
    background: Rectangle {
        color: control.enabled ? control.mBckColor : Style.disabledFill
        border.width: control.refused ? Style.s(2) : control.mBorderWidth
        border.color: control.refused ? Style.refusedFrame : Style.border
        radius: 4
    }
}
