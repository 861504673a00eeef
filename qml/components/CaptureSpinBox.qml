import QtQuick 2.15
import QtQuick.Controls 2.15
import an.qt.MainCtrl 1.0
import "."
import "../js/NumberRules.js" as Rules

// Capture-time spin box with arrows up and down; at most mMaximumLength typed characters;
// reports valueModified on every edit.
// valueEdited comes once per edited value: per button press, or for typing when it ends
// (Enter or the focus leaving). Values show without a thousands separator. A typed point (or
// comma) is taken and the number rounded. A key the box cannot take is refused as MySpinBox
// refuses it: a shake, a red frame, the value before the typing put back.
SpinBox {
    id: control
    property int mMaximumLength: 2
    from: 1
    to: 59
    editable: true
    implicitWidth: Style.s(67)
    implicitHeight: Style.s(50)
    rightPadding: Style.s(22)
    leftPadding: Style.s(4)
    signal valueEdited()
    textFromValue: function(value) { return String(value) }
    valueFromText: function(text) { var v = Rules.typedSteps(text, 0); return isNaN(v) ? control.value : v }
    onValueModified: if (!input.typing) { input.outside = false; valueEdited() }
    readonly property bool refused: input.refused || input.outside
    readonly property int lowest: Math.min(from, to)
    readonly property int highest: Math.max(from, to)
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
        // The number typed was outside the box's range when the typing ended: refused, and
        // shown so until the next key or the focus leaving.
        property bool outside: false
        // Set while the box tells valueModified: a message the page opens then takes the focus,
        // and the typing ends only once the page has done with the value (it may put another).
        property bool telling: false
        property bool finishWanted: false
        function tellModified() {
            telling = true;
            control.valueModified();
            telling = false;
            if (finishWanted) {
                finishWanted = false;
                finishTyping();
            }
        }
        // The value before the typing, put back when a key is refused.
        property int typedFrom: 0
        z: 2
        text: control.displayText
        // Room for a point and the digits it rounds away.
        maximumLength: control.mMaximumLength + 4
        font.family: Style.fontFamily
        font.pixelSize: Style.fontLarge
        color: control.enabled ? Style.textDark : Style.textLight
        horizontalAlignment: Qt.AlignHCenter
        verticalAlignment: Qt.AlignVCenter
        validator: control.validator
        inputMethodHints: Qt.ImhFormattedNumbersOnly
        selectByMouse: true
        function startTyping() {
            if (!typing) {
                typedFrom = control.value;
                typing = true;
                outside = false;
            }
        }
        onTextEdited: typed()
        function typed() {
            startTyping();
            // A deletion after a refusal goes on from the kept value.
            refused = false;
            var steps = Rules.typedSteps(text, 0);
            // A number outside the range is not taken (never set to the nearest end): "0" may
            // still become "0.5", and is refused if the typing ends at it.
            if (!isNaN(steps) && steps >= control.lowest && steps <= control.highest && steps !== control.value) {
                control.value = steps;
                tellModified();
            }
        }
        function refuse() {
            startTyping();
            refused = true;
            shake.restart();
            if (control.value !== typedFrom) {
                control.value = typedFrom;
                tellModified();
            }
            text = Qt.binding(function() { return control.displayText });
        }
        function finishTyping() {
            if (!typing)
                return;
            if (telling) {
                finishWanted = true;
                return;
            }
            var steps = Rules.typedSteps(text, 0);
            if (!refused && !isNaN(steps) && (steps < control.lowest || steps > control.highest)) {
                outside = true;
                refuse();
                // A message the page opened for the value put back has ended the typing.
                if (!typing)
                    return;
            }
            typing = false;
            text = Qt.binding(function() { return control.displayText });
            if (refused) {
                refused = false;
                return;
            }
            control.valueEdited();
        }
        // A character key is refused, or a comma typed as the point, before the text takes it.
        Keys.onPressed: {
            var key = event.text;
            if (!Rules.isCharacterKey(key, event.modifiers))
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
        onActiveFocusChanged: if (!activeFocus) { finishTyping(); outside = false }
        onEditingFinished: finishTyping()
        Keys.onReturnPressed: { MainCtrl.showScreenKeyboard(false); finishTyping() }
        Keys.onEnterPressed: { MainCtrl.showScreenKeyboard(false); finishTyping() }
        TapHandler {
            onTapped: {
                input.forceActiveFocus();
                MainCtrl.showScreenKeyboard(true);
            }
        }
    }
    up.indicator: Image {
        x: control.width - width - Style.s(2)
        y: control.height / 2 - height
        width: Style.s(20)
        height: Style.s(20)
        source: control.up.pressed ? "qrc:/Image/spinbox_up_pressed.png"
              : control.up.hovered ? "qrc:/Image/spinbox_up_hovered.png" : "qrc:/Image/spinbox_up_normal.png"
    }
    down.indicator: Image {
        x: control.width - width - Style.s(2)
        y: control.height / 2
        width: Style.s(20)
        height: Style.s(20)
        source: control.down.pressed ? "qrc:/Image/spinbox_down_pressed.png"
              : control.down.hovered ? "qrc:/Image/spinbox_down_hovered.png" : "qrc:/Image/spinbox_down_normal.png"
    }
    background: Rectangle {
        color: control.enabled ? Style.white : Style.disabledFill
        border.color: control.refused ? Style.refusedFrame : Style.border
        border.width: control.refused ? Style.s(2) : 1
        radius: 4
    }
}
