import QtQuick 2.15
import QtTest 1.15
import an.qt.MainCtrl 1.0
import an.qt.EnumOBJ 1.0

// The flat-field calibration an operator can trust on the S60 (see FlatFieldTrustCase).
FlatFieldTrustCase {
    name: "GelFlatFieldTrust"
    machine: "s60"

    function test_a_plateRunCorrectsEvenly() {
        compare(MainCtrl.authorityType, EnumOBJ.AllAuthorityTS);
        plateRunCorrectsEvenly();
    }
    function test_b_sampleInPlaceIsRefused() { sampleInPlaceIsRefused() }
    function test_c_cancelPutsBackTheCamera_data() { return cancelCases() }
    function test_c_cancelPutsBackTheCamera(row) { cancelPutsBackTheCamera(row) }
    function test_d_switchShowsTheStoredState() { switchShowsTheStoredState() }
}
