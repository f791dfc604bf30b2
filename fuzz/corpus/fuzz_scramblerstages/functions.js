// Functions, closures and loops with the framework's own prefixes.
/* A block comment
   over several lines, with a quote " and an apostrophe ' inside. */
//#no-scramble: vPublicName

var vPublicName = "kept";
var vTotal = 0;

function hAdd(pLeft, pRight) {
	return pLeft + pRight; // the sum
}

function hMakeCounter(pStart) {
    var vCount = pStart;
    return function () {
        vCount = vCount + 1;
        return vCount;
    };
}

var hNext = hMakeCounter(10);
for (var i = 0; i < 5; i++) {
    vTotal = hAdd(vTotal, hNext());   /* inline note */ vTotal = vTotal * 1;
}

var vUrl = "http://example.org/path";   // address with two slashes
var vList = [1, 2, 3, 0x1F, 12];
var p = 3, h = 4, v = 5;
console.log(vTotal, vPublicName, vUrl, vList.join("-"), p * h * v);
console.log(hAdd( 1 , 2 ) );
