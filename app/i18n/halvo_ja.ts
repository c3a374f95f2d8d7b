<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja" sourcelanguage="en">
<context>
    <name>TSDIAppForm</name>
    <message>
        <source>About Halvo</source>
        <translation>Halvoについて</translation>
    </message>
    <message>
        <source>Halvo %1

Makes black-and-white screen tones.
From the command line, halvo-render draws them.</source>
        <translation>Halvo %1

白黒のスクリーントーンを作ります。
コマンドラインからは halvo-render で描けます。</translation>
    </message>
    <message>
        <source>Cannot write &quot;%1&quot;: Halvo writes %2 files.</source>
        <translation>「%1」には書き込めません: Halvo が書けるのは %2 のファイルです。</translation>
    </message>
</context>
<context>
    <name>halvo::app::FrameHistory</name>
    <message>
        <source>Undo</source>
        <translation>元に戻す</translation>
    </message>
    <message>
        <source>Redo</source>
        <translation>やり直し</translation>
    </message>
</context>
<context>
    <name>halvo::app::FrameZoom</name>
    <message>
        <source>Zoom In</source>
        <translation>拡大</translation>
    </message>
    <message>
        <source>Zoom Out</source>
        <translation>縮小</translation>
    </message>
    <message>
        <source>Actual Size</source>
        <translation>等倍</translation>
    </message>
    <message>
        <source>Fit to Window</source>
        <translation>ウィンドウに合わせる</translation>
    </message>
    <message>
        <source>Print Size</source>
        <translation>印刷サイズ</translation>
    </message>
    <message>
        <source>Reduced Print Proof</source>
        <translation>縮小印刷の見本</translation>
    </message>
    <message>
        <source>Match the Screen to a Ruler...</source>
        <translation>画面を定規に合わせる…</translation>
    </message>
    <message>
        <source>Reduction</source>
        <translation>縮小率</translation>
    </message>
    <message>
        <source>Printer resolution</source>
        <translation>プリンターの解像度</translation>
    </message>
</context>
<context>
    <name>halvo::app::SaveKinds</name>
    <message>
        <source>PNG image</source>
        <translation>PNG 画像</translation>
    </message>
    <message>
        <source>BMP image</source>
        <translation>BMP 画像</translation>
    </message>
    <message>
        <source>TIFF image</source>
        <translation>TIFF 画像</translation>
    </message>
    <message>
        <source>SVG drawing</source>
        <translation>SVG 図形</translation>
    </message>
    <message>
        <source>PDF document</source>
        <translation>PDF 文書</translation>
    </message>
    <message>
        <source>PNG, BMP, TIFF, SVG, PDF</source>
        <translation>PNG、BMP、TIFF、SVG、PDF</translation>
    </message>
</context>
<context>
    <name>halvo::app::ScreenRulerDialog</name>
    <message>
        <source>Match the Screen to a Ruler</source>
        <translation>画面を定規に合わせる</translation>
    </message>
    <message>
        <source>Hold a ruler to the screen and change the resolution until the bar is 100 mm long. The print-size view (Ctrl+8) then shows pictures at their size on paper.</source>
        <translation>画面に定規を当て、バーがちょうど 100 mm になるまで解像度を変えてください。印刷サイズ表示（Ctrl+8）で絵が紙の上と同じ大きさになります。</translation>
    </message>
    <message>
        <source>Screen resolution</source>
        <translation>画面の解像度</translation>
    </message>
</context>
<context>
    <name>halvo::app::ToneExportJob</name>
    <message>
        <source>The sheet cannot be made: %1.</source>
        <translation>シートを作れません: %1。</translation>
    </message>
    <message>
        <source>The export stopped unexpectedly.</source>
        <translation>書き出しが思わぬところで止まりました。</translation>
    </message>
    <message>
        <source>Export</source>
        <translation>書き出し</translation>
    </message>
    <message>
        <source>Exporting the tone...</source>
        <translation>トーンを書き出しています...</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>キャンセル</translation>
    </message>
    <message>
        <source>The tile cannot be made: %1.</source>
        <translation>タイルを作れません: %1。</translation>
    </message>
    <message>
        <source>Cannot write &quot;%1&quot;: tones are written as PNG, TIFF, PDF or SVG files.</source>
        <translation>「%1」には書き込めません: トーンを書き出せるのは PNG、TIFF、PDF、SVG のファイルです。</translation>
    </message>
    <message>
        <source>The tile cannot be made: a gradation or art changes across the sheet, so it has no repeat to tile (a flat tone on the same screen tiles).</source>
        <translation>タイルを作れません: グラデーションや画像はシートの上で変わるので、繰り返しがありません(同じスクリーンの平網ならタイルにできます)。</translation>
    </message>
    <message>
        <source>The tile cannot be made: a page of line art has no repeat to tile.</source>
        <translation>タイルを作れません: 線画のページには繰り返しがないため、タイルにできません。</translation>
    </message>
</context>
<context>
    <name>halvo::app::TonePanel</name>
    <message>
        <source>Round</source>
        <translation>丸</translation>
    </message>
    <message>
        <source>Euclidean</source>
        <translation>ユークリッド</translation>
    </message>
    <message>
        <source>Square</source>
        <translation>四角</translation>
    </message>
    <message>
        <source>Diamond</source>
        <translation>ひし形</translation>
    </message>
    <message>
        <source>Line</source>
        <translation>線</translation>
    </message>
    <message>
        <source>Frame2 (1600 x 1600 px)</source>
        <translation>Frame2 (1600 x 1600 px)</translation>
    </message>
    <message>
        <source>B4 (JIS)</source>
        <translation>B4 (JIS)</translation>
    </message>
    <message>
        <source>B5 (JIS)</source>
        <translation>B5 (JIS)</translation>
    </message>
    <message>
        <source>Letter</source>
        <translation>レター</translation>
    </message>
    <message>
        <source>Legal</source>
        <translation>リーガル</translation>
    </message>
    <message>
        <source>Tabloid</source>
        <translation>タブロイド</translation>
    </message>
    <message>
        <source>Tone</source>
        <translation>トーン</translation>
    </message>
    <message>
        <source>Seamless tile only</source>
        <translation>継ぎ目のないタイルだけ</translation>
    </message>
    <message>
        <source>Export…</source>
        <translation>書き出し…</translation>
    </message>
    <message>
        <source>Screen</source>
        <translation>網点</translation>
    </message>
    <message>
        <source>lines/inch (lpi)</source>
        <translation>線/インチ (lpi)</translation>
    </message>
    <message>
        <source>lines/cm</source>
        <translation>線/cm</translation>
    </message>
    <message>
        <source>Ruling</source>
        <translation>線数</translation>
    </message>
    <message>
        <source>Ruling unit</source>
        <translation>線数の単位</translation>
    </message>
    <message>
        <source>Tone value</source>
        <translation>濃度</translation>
    </message>
    <message>
        <source>Angle</source>
        <translation>角度</translation>
    </message>
    <message>
        <source>Dot shape</source>
        <translation>網点の形</translation>
    </message>
    <message>
        <source>Sheet</source>
        <translation>用紙</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>大きさ</translation>
    </message>
    <message>
        <source>Landscape</source>
        <translation>横向き</translation>
    </message>
    <message>
        <source>Resolution</source>
        <translation>解像度</translation>
    </message>
    <message>
        <source>Content</source>
        <translation>内容</translation>
    </message>
    <message>
        <source>Flat tone</source>
        <translation>平網</translation>
    </message>
    <message>
        <source>Gradation</source>
        <translation>グラデーション</translation>
    </message>
    <message>
        <source>Halftone a picture</source>
        <translation>画像を網点に</translation>
    </message>
    <message>
        <source>From</source>
        <translation>始めの濃度</translation>
    </message>
    <message>
        <source>To</source>
        <translation>終わりの濃度</translation>
    </message>
    <message>
        <source>Direction (clockwise)</source>
        <translation>向き (時計回り)</translation>
    </message>
    <message>
        <source>Radial from the centre</source>
        <translation>中心から放射状に</translation>
    </message>
    <message>
        <source>Open picture…</source>
        <translation>画像を開く…</translation>
    </message>
    <message>
        <source>(or drop a picture onto the window)</source>
        <translation>(画像をウィンドウにドロップしても選べます)</translation>
    </message>
    <message>
        <source>Dot gain</source>
        <translation>ドットゲイン</translation>
    </message>
    <message>
        <source>Keep solid and white</source>
        <translation>ベタと白を残す</translation>
    </message>
    <message>
        <source> lines/cm</source>
        <translation> 線/cm</translation>
    </message>
    <message>
        <source>Pictures (%1)</source>
        <translation>画像 (%1)</translation>
    </message>
    <message>
        <source>Open or close the tone panel</source>
        <translation>トーンパネルを開く・閉じる</translation>
    </message>
    <message>
        <source>Cannot draw: %1</source>
        <translation>描けません: %1</translation>
    </message>
    <message>
        <source>Export is not available yet.</source>
        <translation>書き出しはまだ使えません。</translation>
    </message>
    <message>
        <source>Exact ruling and angle</source>
        <translation>線数と角度を正確に</translation>
    </message>
    <message>
        <source>Every dot alike</source>
        <translation>すべての網点を同じに</translation>
    </message>
    <message>
        <source>Cells on the pixels</source>
        <translation>画素への合わせ方</translation>
    </message>
    <message>
        <source>Save recipe…</source>
        <translation>レシピを保存…</translation>
    </message>
    <message>
        <source>Open recipe…</source>
        <translation>レシピを開く…</translation>
    </message>
    <message>
        <source>Recipes (*.json)</source>
        <translation>レシピ (*.json)</translation>
    </message>
    <message>
        <source>Cannot open the recipe: %1</source>
        <translation>レシピを開けません: %1</translation>
    </message>
    <message>
        <source>Frame2 shows no tone.</source>
        <translation>Frame2 に網点はありません。</translation>
    </message>
    <message>
        <source>Page</source>
        <translation>ページ</translation>
    </message>
    <message>
        <source>Open page…</source>
        <translation>ページを開く…</translation>
    </message>
    <message>
        <source>Close gaps</source>
        <translation>隙間閉じ</translation>
    </message>
    <message>
        <source>Delete fill</source>
        <translation>塗りを削除</translation>
    </message>
    <message>
        <source>Up</source>
        <translation>上へ</translation>
    </message>
    <message>
        <source>Down</source>
        <translation>下へ</translation>
    </message>
    <message>
        <source>%1 % flat</source>
        <translation>平網 %1 %</translation>
    </message>
    <message>
        <source>%1 to %2 % gradation</source>
        <translation>グラデーション %1〜%2 %</translation>
    </message>
    <message>
        <source>art %1</source>
        <translation>画像 %1</translation>
    </message>
    <message>
        <source>at (%1, %2)</source>
        <translation>(%1, %2) から</translation>
    </message>
    <message>
        <source>over %1 x %2 px at (%3, %4)</source>
        <translation>(%3, %4) の %1 x %2 px</translation>
    </message>
    <message>
        <source>in mask %1</source>
        <translation>マスク %1 の中</translation>
    </message>
    <message>
        <source>Fill</source>
        <translation>塗りつぶし</translation>
    </message>
    <message>
        <source>Fill (F)</source>
        <translation>塗りつぶし (F)</translation>
    </message>
    <message>
        <source>Click inside an area of the page to fill it with the panel&apos;s tone</source>
        <translation>ページの領域の中をクリックすると、パネルのトーンで塗ります</translation>
    </message>
    <message numerus="yes">
        <source>Page %1 x %2 px at %3 dpi, %n fill(s)</source>
        <translation>
            <numerusform>ページ %1 x %2 px、%3 dpi、塗り %n 個</numerusform>
        </translation>
    </message>
    <message>
        <source>Cannot open the page: %1</source>
        <translation>ページを開けません: %1</translation>
    </message>
    <message>
        <source>The page has no fills yet: fill an area first.</source>
        <translation>ページにまだ塗りがありません。先に領域を塗ってください。</translation>
    </message>
    <message>
        <source>Scrape width</source>
        <translation>削り幅</translation>
    </message>
    <message>
        <source>a stroke of the scrape brush</source>
        <translation>削りブラシの筆跡</translation>
    </message>
    <message>
        <source>Scrape</source>
        <translation>削り</translation>
    </message>
    <message>
        <source>Drag over the page to scrape its tones white</source>
        <translation>ページの上をドラッグすると、トーンを白く削ります</translation>
    </message>
    <message>
        <source>Fit (the whole picture)</source>
        <translation>全体を収める</translation>
    </message>
    <message>
        <source>Fill (cropped)</source>
        <translation>用紙を埋める (はみ出しを切る)</translation>
    </message>
    <message>
        <source>Free (stretched to the sheet)</source>
        <translation>自由 (用紙に合わせて伸ばす)</translation>
    </message>
    <message>
        <source>Placement</source>
        <translation>配置</translation>
    </message>
    <message>
        <source>Move right</source>
        <translation>右へ移動</translation>
    </message>
    <message>
        <source>Move down</source>
        <translation>下へ移動</translation>
    </message>
    <message>
        <source>Scale</source>
        <translation>拡大率</translation>
    </message>
    <message>
        <source>Black point</source>
        <translation>黒点</translation>
    </message>
    <message>
        <source>White point</source>
        <translation>白点</translation>
    </message>
    <message>
        <source>Gamma</source>
        <translation>ガンマ</translation>
    </message>
    <message>
        <source>Cross</source>
        <translation>クロス線</translation>
    </message>
    <message>
        <source>Wave</source>
        <translation>波線</translation>
    </message>
</context>
<context>
    <name>halvo::io::Files</name>
    <message>
        <source>no such file or folder</source>
        <translation>そのようなファイルやフォルダーはありません</translation>
    </message>
    <message>
        <source>no space left on the disk</source>
        <translation>ディスクに空きがありません</translation>
    </message>
    <message>
        <source>the disk quota is used up</source>
        <translation>ディスクの割り当てを使い切りました</translation>
    </message>
    <message>
        <source>permission denied</source>
        <translation>アクセスが許可されていません</translation>
    </message>
    <message>
        <source>the file system is read-only</source>
        <translation>ファイルシステムが読み取り専用です</translation>
    </message>
    <message>
        <source>its symbolic links loop or nest too deeply</source>
        <translation>シンボリックリンクが循環しているか、入れ子が深すぎます</translation>
    </message>
    <message>
        <source>a part of its path is not a folder</source>
        <translation>パスの途中にフォルダーでないものがあります</translation>
    </message>
    <message>
        <source>it is a directory</source>
        <translation>フォルダーです</translation>
    </message>
    <message>
        <source>the name is too long</source>
        <translation>名前が長すぎます</translation>
    </message>
    <message>
        <source>the disk reported an input/output error</source>
        <translation>ディスクが入出力エラーを報告しました</translation>
    </message>
    <message>
        <source>a directory</source>
        <translation>フォルダー</translation>
    </message>
    <message>
        <source>a FIFO (a named pipe)</source>
        <translation>FIFO (名前付きパイプ)</translation>
    </message>
    <message>
        <source>a socket</source>
        <translation>ソケット</translation>
    </message>
    <message>
        <source>a device</source>
        <translation>デバイス</translation>
    </message>
    <message>
        <source>not a regular file</source>
        <translation>通常のファイルではないもの</translation>
    </message>
    <message>
        <source>it is a symbolic link to nothing</source>
        <translation>リンク先のないシンボリックリンクです</translation>
    </message>
    <message>
        <source>it is a symbolic link to %1, not to a regular file</source>
        <translation>通常のファイルではなく%1へのシンボリックリンクです</translation>
    </message>
    <message>
        <source>the name is empty</source>
        <translation>名前が空です</translation>
    </message>
    <message>
        <source>it is %1, not a regular file</source>
        <translation>通常のファイルではなく%1です</translation>
    </message>
    <message>
        <source>Cannot write &quot;%1&quot;: %2.</source>
        <translation>「%1」に書き込めません: %2。</translation>
    </message>
</context>
<context>
    <name>halvo::io::Load</name>
    <message>
        <source>Cannot open &quot;%1&quot;: %2.</source>
        <translation>「%1」を開けません: %2。</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a picture Halvo can load: %2.</source>
        <translation>「%1」は Halvo が読み込める画像ではありません: %2。</translation>
    </message>
    <message>
        <source>it is %1, not a regular file</source>
        <translation>通常のファイルではなく%1です</translation>
    </message>
    <message>
        <source>no such file</source>
        <translation>そのようなファイルはありません</translation>
    </message>
    <message>
        <source>the file is %1 bytes, more than any picture Halvo loads needs</source>
        <translation>ファイルが %1 バイトあり、Halvo が読み込むどの画像よりも大きすぎます</translation>
    </message>
    <message>
        <source>the file grew past any picture&apos;s size while read</source>
        <translation>読み込み中にファイルがどの画像よりも大きくなりました</translation>
    </message>
    <message>
        <source>it has no pixels (%1 x %2)</source>
        <translation>画素がありません (%1 x %2)</translation>
    </message>
    <message>
        <source>it is %1 x %2 pixels, larger than the limit of %3 x %3</source>
        <translation>%1 x %2 画素あり、上限の %3 x %3 を超えています</translation>
    </message>
    <message>
        <source>it holds no picture of a kind Halvo reads (BMP, PNG, JPEG, GIF, PBM, PGM, PPM)</source>
        <translation>Halvo が読める種類 (BMP、PNG、JPEG、GIF、PBM、PGM、PPM) の画像が入っていません</translation>
    </message>
    <message>
        <source>Halvo does not read %1 files, whose damage Qt&apos;s reader does not report (it reads BMP, PNG, JPEG, GIF, PBM, PGM and PPM)</source>
        <translation>Halvo は %1 ファイルを読みません。Qt の読み込みが破損を報告しないためです (読めるのは BMP、PNG、JPEG、GIF、PBM、PGM、PPM です)</translation>
    </message>
    <message>
        <source>its decoder reports damage: %1</source>
        <translation>デコーダーが破損を報告しました: %1</translation>
    </message>
    <message>
        <source>its bit depth of %1 bits per pixel is not one BMP files have</source>
        <translation>1 画素 %1 ビットという深さは BMP ファイルにはありません</translation>
    </message>
    <message>
        <source>its compression %1 at %2 bits per pixel is not supported</source>
        <translation>1 画素 %2 ビットでの圧縮方式 %1 には対応していません</translation>
    </message>
    <message>
        <source>its pixel data would start inside its headers</source>
        <translation>画素データがヘッダーの中から始まることになっています</translation>
    </message>
    <message>
        <source>the file is cut short: its header promises %1 bytes but it holds %2</source>
        <translation>ファイルが途中で切れています: ヘッダーでは %1 バイトですが、%2 バイトしかありません</translation>
    </message>
    <message>
        <source>a run-length bitmap cannot be stored top-down</source>
        <translation>ランレングス圧縮のビットマップは上から下への並びでは格納できません</translation>
    </message>
    <message>
        <source>its run-length data has more end-of-line codes than rows</source>
        <translation>ランレングスデータの行末コードが行数より多くあります</translation>
    </message>
    <message>
        <source>its run-length data goes on past the last row</source>
        <translation>ランレングスデータが最後の行を越えて続いています</translation>
    </message>
    <message>
        <source>its run-length data jumps past the picture</source>
        <translation>ランレングスデータが画像の外へ飛んでいます</translation>
    </message>
    <message>
        <source>a run-length run of %1 pixels goes past the end of row %2</source>
        <translation>%1 画素のランが %2 行目の終わりを越えています</translation>
    </message>
    <message>
        <source>its run-length data stops short of its end</source>
        <translation>ランレングスデータが終わりの前で途切れています</translation>
    </message>
    <message>
        <source>its %1 bit field (mask 0x%2) is not one run of bits</source>
        <translation>%1 のビットフィールド (マスク 0x%2) が連続したビットではありません</translation>
    </message>
    <message>
        <source>its colour bit fields overlap or lie outside its %1-bit pixels</source>
        <translation>色のビットフィールドが重なっているか、%1 ビットの画素の外にあります</translation>
    </message>
    <message>
        <source>its bit depth of %1 is not one PNG allows for colour type %2</source>
        <translation>ビット深度 %1 は、PNG の色の種類 %2 では使えません</translation>
    </message>
    <message>
        <source>pixel (%1, %2) uses colour %3 of a palette of %4</source>
        <translation>画素 (%1, %2) が %4 色のパレットの %3 番の色を使っています</translation>
    </message>
    <message>
        <source>the file is cut short inside its %1 chunk</source>
        <translation>ファイルが %1 チャンクの途中で切れています</translation>
    </message>
    <message>
        <source>the file is cut short: its IEND chunk is missing</source>
        <translation>ファイルが途中で切れています: IEND チャンクがありません</translation>
    </message>
    <message>
        <source>the file is cut short: its end-of-image mark is missing</source>
        <translation>ファイルが途中で切れています: 画像の終わりの印がありません</translation>
    </message>
    <message>
        <source>its headers are damaged (no marker at byte %1)</source>
        <translation>ヘッダーが壊れています (%1 バイト目にマーカーがありません)</translation>
    </message>
    <message>
        <source>the file holds %1 bytes, too few for the %2 x %3 pixels it claims (at least %4)</source>
        <translation>ファイルは %1 バイトで、示されている %2 x %3 画素には足りません (少なくとも %4 バイト)</translation>
    </message>
    <message>
        <source>the file is cut short before its image data</source>
        <translation>ファイルが画像データの前で切れています</translation>
    </message>
    <message>
        <source>the file is cut short</source>
        <translation>ファイルが途中で切れています</translation>
    </message>
    <message>
        <source>its image data ends before the image is complete</source>
        <translation>画像が完成する前に画像データが終わっています</translation>
    </message>
    <message>
        <source>a sample value of %1 is above its maximum of %2</source>
        <translation>サンプル値 %1 が最大値 %2 を超えています</translation>
    </message>
    <message>
        <source>its header is incomplete</source>
        <translation>ヘッダーが不完全です</translation>
    </message>
    <message>
        <source>its maximum sample value of %1 is not 1 to 65535</source>
        <translation>最大サンプル値 %1 が 1 から 65535 の範囲にありません</translation>
    </message>
    <message>
        <source>the file is cut short: it holds %1 of its %2 samples</source>
        <translation>ファイルが途中で切れています: %2 個のサンプルのうち %1 個しかありません</translation>
    </message>
    <message>
        <source>the file is cut short: its pixels need %1 bytes but it holds %2</source>
        <translation>ファイルが途中で切れています: 画素に %1 バイト必要ですが、%2 バイトしかありません</translation>
    </message>
    <message>
        <source>&quot;%1&quot; does not fit in the memory available.</source>
        <translation>「%1」は使えるメモリに収まりません。</translation>
    </message>
    <message>
        <source>it is a palette picture whose colour map is missing or not of %1 colours</source>
        <translation>パレット画像ですが、カラーマップがないか %1 色ではありません</translation>
    </message>
    <message>
        <source>it has %1 samples a pixel, more than the %2 Halvo reads</source>
        <translation>1 画素に %1 サンプルあり、Halvo が読む %2 を超えています</translation>
    </message>
    <message>
        <source>libtiff cannot read its pixels</source>
        <translation>libtiff が画素を読めません</translation>
    </message>
</context>
<context>
    <name>halvo::io::Save</name>
    <message>
        <source>%1 dpi is out of range (%2 to %3)</source>
        <translation>%1 dpi は範囲 (%2 から %3) の外です</translation>
    </message>
    <message>
        <source>the picture has no pixels</source>
        <translation>画像に画素がありません</translation>
    </message>
    <message>
        <source>TIFF files cannot hold transparency</source>
        <translation>TIFF ファイルは透明を持てません</translation>
    </message>
    <message>
        <source>BMP files cannot hold transparency</source>
        <translation>BMP ファイルは透明を持てません</translation>
    </message>
    <message>
        <source>TIFF files hold black-and-white pictures only</source>
        <translation>TIFF ファイルに入るのは白黒の画像だけです</translation>
    </message>
    <message>
        <source>unknown file kind</source>
        <translation>不明なファイルの種類です</translation>
    </message>
</context>
<context>
    <name>halvo::io::ToneReport</name>
    <message>
        <source>tone: %1 % measured, %2 % asked, %3 lpi at %4 degrees (%5 lpi, %6 degrees asked), %7 levels, %8 dpi, %9 x %10 px (%11 x %12 mm), evenness %13 points</source>
        <translation>網点: 実測 %1 %、指定 %2 %、%3 lpi・%4 度 (指定 %5 lpi・%6 度)、%7 階調、%8 dpi、%9 x %10 px (%11 x %12 mm)、濃度むら %13 ポイント</translation>
    </message>
    <message>
        <source>%1 lpi at %2 dpi gives cells %3 pixels wide, under %4, so each cell has few levels of grey</source>
        <translation>注意: %2 dpi で %1 lpi では網点の一辺が %3 画素と %4 画素に満たないため、表せる階調が少なくなります</translation>
    </message>
    <message>
        <source>tone: %1 % measured, %2 % asked, sand of seed %3, grain %4 px, a %5 x %5 array tiling every %6 px, %7 dpi, %8 x %9 px (%10 x %11 mm)</source>
        <translation>砂目: 実測 %1 %、指定 %2 %、シード %3、粒 %4 px、%5 x %5 の配列を %6 px ごとに敷き詰め、%7 dpi、%8 x %9 px (%10 x %11 mm)</translation>
    </message>
    <message>
        <source>, exactly %1 of %2 cells black in each tile (%3 %)</source>
        <translation>、各タイルで %2 セル中ちょうど %1 セルが黒 (%3 %)</translation>
    </message>
    <message>
        <source>, wave %1 mm long (%2 mm asked), %3 mm high</source>
        <translation>、波の長さ %1 mm (指定 %2 mm)、高さ %3 mm</translation>
    </message>
</context>
</TS>
