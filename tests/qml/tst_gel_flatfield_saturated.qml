import QtQuick 2.15
import QtTest 1.15
import an.qt.MainCtrl 1.0
import an.qt.EnumOBJ 1.0

// Saturated pixels through the flat-field correction on the S60 (see FlatFieldSaturatedCase).
FlatFieldSaturatedCase {
    name: "GelFlatFieldSaturated"
    machine: "s60"

    function test_a_saturatedPixelsStayAtFullScale() {
        compare(MainCtrl.authorityType, EnumOBJ.AllAuthorityTS);
        saturatedPixelsStayAtFullScale();
    }
}
