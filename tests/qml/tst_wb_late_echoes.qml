// The Western-blot page on the S60 (Tucsen camera) with a board that echoes late.
WBLateEchoesCase {
    name: "WBLateEchoes"
}
