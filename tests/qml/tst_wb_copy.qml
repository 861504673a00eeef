// The Western-blot page on the S60's Tucsen camera when the image folder takes no copy.
WBCopyCase {
    name: "WBCopy"
    shotName: "en_1.0_wb_copy_warning"
}
