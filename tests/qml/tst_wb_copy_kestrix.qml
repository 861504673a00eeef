// The Western-blot page on the S40Plus's Kestrix camera when the image folder takes no copy.
WBCopyCase {
    name: "WBCopyKestrix"
    shotName: "en_1.0_wb_kestrix_copy_warning"
    kestrix: true
}
