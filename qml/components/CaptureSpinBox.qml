import QtQuick 2.15
import QtQuick.Controls 2.15
import an.qt.MainCtrl 1.0
import "."
import "../js/NumberRules.js" as Rules

// Capture-time spin box with arrows up and down; at most mMaximumLength typed characters;
// reports valueModified on every edit.
// valueEdited comes once per edited value: per button press, or for typing when it ends
// (Enter or the focus leaving). Values show without a thousands separator. A typed point is
// taken and the number rounded.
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
    onValueModified: if (!input.typing) valueEdited()
    validator: RegularExpressionValidator {
        regularExpression: new RegExp(Rules.typedPattern(Math.min(control.from, control.to), Math.max(control.from, control.to), 0))
    }

    contentItem: TextInput {
        id: input
        property bool typing: false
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
        onTextEdited: {
            typing = true;
            var typed = Rules.typedSteps(text, 0);
            if (!isNaN(typed))
                control.value = typed;
            control.valueModified();
        }
        function finishTyping() {
            if (!typing)
                return;
            typing = false;
            text = Qt.binding(function() { return control.displayText });
            control.valueEdited();
        }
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
        border.color: Style.border
        radius: 4
    }
}
