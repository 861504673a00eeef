import QtQuick 2.15
import an.qt.UserOpts 1.0

// The Western-blot page's picture on the Kestrix cabinet (an S40Plus).
WBPictureCase {
    id: kestrix
    name: "WBPictureKestrix"
    screens: "wb_kestrix_picture"

    // Mean colour of a square of the grabbed picture item.
    function paintedAt(x, y, size) {
        var stats = null;
        verify(item().grabToImage(function(result) {
            stats = testProbe.pictureStats(result.image, x, y, size, size);
        }));
        tryVerify(function() { return stats !== null }, 5000, "the picture is grabbed");
        return stats;
    }
    // Red standing out alone: the scale's top colour, lightened by the membrane beneath it.
    function verifyRed(stats, what) {
        var s = JSON.stringify(stats);
        verify(stats.painted > 0, what + " " + s);
        compare(stats.reddish, stats.painted, what + ": every pixel red " + s);
        verify(stats.red > 240, what + ": red at its top " + s);
        verify(stats.red - Math.max(stats.green, stats.blue) > 90, what + ": not washed out " + s);
        verify(Math.abs(stats.green - stats.blue) < 25, what + ": no other hue " + s);
    }

    // The pseudo colours over the marker frame (a membrane lit white): the strongest band of the
    // signal is painted in the colour at the top of the bar, where "High" stands, in the file and
    // on the page.
    function test_ea_pseudoColourPaintsTheStrongestBandInTheTopColour() {
        UserOpts.loadUserOptsByName(UserOpts.OPT_SampleImageBkColor);
        compare(UserOpts.sampleImageBkColor, UserOpts.White, "the signal is stored inverted");
        captured();
        var source = sampleEntry();
        clickEntry(source);
        clickEntryCheck(page, source);
        var before = page.imageModel.count;
        click(part(page, "pseudoButton"));
        tryVerify(function() { return page.imageModel.count === before + 1 }, 10000, "the pseudo-colour picture is listed");
        clickEntryCheck(page, source);
        var pseudo = page.imageModel.get(before).path;
        var size = testProbe.pictureSize(pseudo).split("x");
        var width = Number(size[0]), height = Number(size[1]);
        verify(width > 0 && height > 0, pseudo);
        compare(testProbe.pictureSize(page.imageModel.get(source).path), width + "x" + height);

        // The bar's top row, inside its edges.
        var f = width / 3000;
        var barLeft = Math.floor(width - 150 * f), barTop = Math.floor(height / 10);
        var top = testProbe.filePictureStats(pseudo, barLeft + 2, height - barTop, Math.floor(60 * f) - 4, 1);
        verify(top.red === 255 && top.green === 0 && top.blue === 0, "the bar starts red " + JSON.stringify(top));

        // The strongest band: the darkest place of the stored signal.
        var band = testProbe.darkestPlace(page.imageModel.get(source).path, 9);
        verify(band.mean < 0.05, "the strongest band clips after the stretch " + JSON.stringify(band));
        verifyRed(testProbe.filePictureStats(pseudo, band.x - 3, height - (band.y - 3), 7, 7), "the file");

        // The page shows that file fitted: the band's place scaled into the painted picture.
        compare(item().imageIndex, -4);
        var shown = probe.waitFor(item(), function(t) { return t.coloured > t.painted / 100 }, "the pseudo colours are shown");
        var scale = (shown.right - shown.left + 1) / width;
        verify(scale > 0.1, JSON.stringify(shown));
        verifyRed(paintedAt(Math.round(shown.left + band.x * scale) - 1, Math.round(shown.top + band.y * scale) - 1, 3),
                  "the page");
        bothLanguages("pseudo_strongest_band");
    }
}
