import QtQuick 2.15
import QtTest 1.15
import an.qt.MainCtrl 1.0
import an.qt.EnumOBJ 1.0

// The flat-field calibration an operator can trust on the single-gel S20Mini (see
// FlatFieldTrustCase): its run sets full resolution itself.
FlatFieldTrustCase {
    name: "GelFlatFieldTrustS20Mini"
    machine: "s20mini"

    function test_a_plateRunCorrectsEvenly() {
        compare(MainCtrl.authorityType, EnumOBJ.GelTS20BW);
        plateRunCorrectsEvenly();
    }
    function test_b_sampleInPlaceIsRefused() { sampleInPlaceIsRefused() }
    function test_c_cancelPutsBackTheCamera_data() { return cancelCases() }
    function test_c_cancelPutsBackTheCamera(row) { cancelPutsBackTheCamera(row) }
}
