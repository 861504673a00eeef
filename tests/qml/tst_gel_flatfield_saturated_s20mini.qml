import QtQuick 2.15
import QtTest 1.15
import an.qt.MainCtrl 1.0
import an.qt.EnumOBJ 1.0

// Saturated pixels through the flat-field correction on the single-gel S20Mini (see
// FlatFieldSaturatedCase).
FlatFieldSaturatedCase {
    name: "GelFlatFieldSaturatedS20Mini"
    machine: "s20mini"

    function test_a_saturatedPixelsStayAtFullScale() {
        compare(MainCtrl.authorityType, EnumOBJ.GelTS20BW);
        saturatedPixelsStayAtFullScale();
    }
}
