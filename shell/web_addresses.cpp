/*
 * Holds the program's web addresses in one changeable table that lives for the whole run. builtIn
 * makes a fresh table, which fills the shared one at program start and again on each reset.
 */
#include "shell/web_addresses.h"

namespace shell {

namespace {

WebAddresses builtIn() {
    WebAddresses a;
    a.makerSite = "http://www.quarvelsoft.com/";
    a.bugReport = "http://www.quarvelsoft.com/bugreport.htm";
    a.homePage = "http://www.quarvelsoft.com/habitor/";
    a.downloadPage = "http://www.quarvelsoft.com/habitor/download.htm";
    a.versionFile = "http://www.quarvelsoft.com/habitor/version.txt";
    a.imageSearch = "https://www.google.com/search?tbm=isch&q=";
    a.imageSearchHost = "www.google.";
    // The first two entries are copies taken here, so both fields must be set before, and changing
    // makerSite later leaves the link as it was.
    a.links = {
        a.makerSite,
        a.bugReport,
        "",
        "https://www.mindat.org/",
        "https://www.povray.org/download/",
        "http://www.glview.com/",
        "https://www.java.com/download/",
        "https://journals.iucr.org/",
        "https://geogallery.si.edu/",
        "",
        "",
    };
    // Listed without "http://", as the link list shows them.
    a.builtInLinks = {
        "www.quarvelsoft.com", "www.webmineral.com",     "www.mindat.org",
        "www.minsocam.org",    "www.mineralienatlas.de", "rruff.geo.arizona.edu/AMS/amcsd.php",
    };
    a.defaultUrlFile = {
        "http://www.quarvelsoft.com",     "http://www.webmineral.com",
        "https://www.mindat.org",         "https://www.minsocam.org",
        "https://www.mineralienatlas.de", "https://naturalhistory.si.edu",
    };
    return a;
}

WebAddresses g_addresses = builtIn();

}  // namespace

// Callers get the shared table itself, so a change through the reference is seen by later callers
// until resetWebAddresses assigns over it.
WebAddresses& webAddresses() {
    return g_addresses;
}
void resetWebAddresses() {
    g_addresses = builtIn();
}

}  // namespace shell
