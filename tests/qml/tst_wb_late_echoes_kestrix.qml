// The Western-blot page on the S40Plus's Kestrix camera with a board that echoes late.
WBLateEchoesCase {
    name: "WBLateEchoesKestrix"
}
