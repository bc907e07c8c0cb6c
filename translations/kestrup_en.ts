<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="ja_JP">
<context>
    <name>StringTable</name>
    <message>
        <source>切断するﾌｧｲﾙの追加
ﾌｧｲﾙの追加</source>
        <translation>Add files to cut
Add Files</translation>
    </message>
    <message>
        <source>切断するﾌｧｲﾙの削除
ﾌｧｲﾙの削除</source>
        <translation>Remove the selected files from the list
Remove Files</translation>
    </message>
    <message>
        <source>すべてのファイルの削除
すべてのﾌｧｲﾙの削除</source>
        <translation>Remove all files from the list
Remove All Files</translation>
    </message>
    <message>
        <source>切断するときに作成したﾛｸﾞﾌｧｲﾙを開く
ﾛｸﾞﾌｧｲﾙを開く</source>
        <translation>Open the log file written by a cut
Open Log File</translation>
    </message>
    <message>
        <source>結合するﾌｧｲﾙの追加
ﾌｧｲﾙの追加</source>
        <translation>Add pieces to join
Add Files</translation>
    </message>
    <message>
        <source>結合するﾌｧｲﾙの削除
ﾌｧｲﾙの削除</source>
        <translation>Remove the selected file from the list
Remove Files</translation>
    </message>
    <message>
        <source>ﾌｧｲﾙの分割
分割</source>
        <translation>Cut the files into pieces
Cut</translation>
    </message>
    <message>
        <source>ﾌｧｲﾙの結合
結合</source>
        <translation>Join the pieces
Join</translation>
    </message>
    <message>
        <source>ｵﾌﾟｼｮﾝ
ｵﾌﾟｼｮﾝ</source>
        <translation>Change the options
Options</translation>
    </message>
    <message>
        <source>ﾌｧｲﾙのｿｰﾄ
ｿｰﾄ</source>
        <translation>Sort the pieces by name
Sort</translation>
    </message>
    <message>
        <source>新しい結合先のﾌｧｲﾙの作成
新規作成</source>
        <translation>Create a new file to join into
New</translation>
    </message>
    <message>
        <source>名前の変更
名前の変更</source>
        <translation>Rename the file to join into
Rename</translation>
    </message>
    <message>
        <source>ﾍﾙﾌﾟを表示するには [F1] を押してください。</source>
        <translation>For Help, press F1</translation>
    </message>
    <message>
        <source>ﾍﾙﾌﾟのﾄﾋﾟｯｸを指定してください。</source>
        <translation>Select an item to get Help on</translation>
    </message>
    <message>
        <source>ﾊﾞｰｼﾞｮﾝ情報を表示
ﾊﾞｰｼﾞｮﾝ情報</source>
        <translation>Show the program&apos;s version
About</translation>
    </message>
    <message>
        <source>ｱﾌﾟﾘｹｰｼｮﾝの終了
終了</source>
        <translation>Quit the program
Exit</translation>
    </message>
    <message>
        <source>ﾍﾙﾌﾟ ﾄﾋﾟｯｸの一覧
ﾍﾙﾌﾟ ｲﾝﾃﾞｯｸｽ</source>
        <translation>List the Help topics
Help Index</translation>
    </message>
    <message>
        <source>ﾄﾋﾟｯｸの検索
ﾄﾋﾟｯｸの検索</source>
        <translation>Show the Help topics
Help Topics</translation>
    </message>
    <message>
        <source>ﾍﾙﾌﾟの使い方を表示
ﾍﾙﾌﾟ</source>
        <translation>Show how to use Help
Help</translation>
    </message>
    <message>
        <source>ｸﾘｯｸされたﾎﾞﾀﾝ、ﾒﾆｭｰまたはｳｨﾝﾄﾞｳのﾍﾙﾌﾟを表示
ﾍﾙﾌﾟ</source>
        <translation>Show Help for the button, menu or window clicked next
Help</translation>
    </message>
    <message>
        <source>現在のﾀｽｸまたはｺﾏﾝﾄﾞのﾍﾙﾌﾟを表示
ﾍﾙﾌﾟ</source>
        <translation>Show Help for the current page
Help</translation>
    </message>
    <message>
        <source>上書</source>
        <translation>OVR</translation>
    </message>
    <message>
        <source>記録</source>
        <translation>REC</translation>
    </message>
    <message>
        <source>ｶﾅ</source>
        <translation>KANA</translation>
    </message>
    <message>
        <source>ﾂｰﾙ ﾊﾞｰの表示/非表示
ﾂｰﾙ ﾊﾞｰの表示/非表示</source>
        <translation>Show or hide the toolbar
Toolbar</translation>
    </message>
    <message>
        <source>ｽﾃｰﾀｽ ﾊﾞｰの表示/非表示
ｽﾃｰﾀｽ ﾊﾞｰの表示/非表示</source>
        <translation>Show or hide the status bar
Status Bar</translation>
    </message>
    <message>
        <source>ｳｨﾝﾄﾞｳを通常のｻｲｽﾞに戻す</source>
        <translation>Restore the window to its normal size</translation>
    </message>
    <message>
        <source>ｱﾌﾟﾘｹｰｼｮﾝの切り替え</source>
        <translation>Switch to another program</translation>
    </message>
    <message>
        <source>ﾌｧｲﾙの追加</source>
        <translation>Add Files</translation>
    </message>
    <message>
        <source>ﾛｸﾞﾌｧｲﾙを開く</source>
        <translation>Open Log File</translation>
    </message>
    <message>
        <source>ﾌｧｲﾙ名</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>ｻｲｽﾞ</source>
        <translation>Size</translation>
    </message>
    <message>
        <source>指定されたﾌｧｲﾙを開けません。</source>
        <translation>The file cannot be opened.</translation>
    </message>
    <message>
        <source>ﾌｧｲﾙﾏｯﾋﾟﾝｸﾞｵﾌﾞｼﾞｪｸﾄの生成に失敗しました。</source>
        <translation>The file cannot be mapped into memory.</translation>
    </message>
    <message>
        <source>ﾌｧｲﾙへの書き込みに失敗しました。</source>
        <translation>The file cannot be written.</translation>
    </message>
    <message>
        <source>書き込み先のﾌｧｲﾙを開けません。</source>
        <translation>The file to write cannot be opened.</translation>
    </message>
    <message>
        <source>ﾃﾞｨｽｸがいっぱいです。</source>
        <translation>The disk is full.</translation>
    </message>
    <message>
        <source>書き出し先のﾌｫﾙﾀﾞが作成できませんでした。</source>
        <translation>The output folder cannot be created.</translation>
    </message>
    <message>
        <source>ﾛｸﾞﾌｧｲﾙを開けません。</source>
        <translation>The log file cannot be opened.</translation>
    </message>
    <message>
        <source>ﾒﾓﾘ不足です。</source>
        <translation>Out of memory.</translation>
    </message>
    <message>
        <source>指定されたﾌｧｲﾙはすでに追加されています。</source>
        <translation>The file is already in the list.</translation>
    </message>
    <message>
        <source>ﾛｸﾞﾌｧｲﾙに書き込めません。</source>
        <translation>The log file cannot be written.</translation>
    </message>
    <message>
        <source>すでにﾌｧｲﾙが存在します。上書きしてもよろしいですか。</source>
        <translation>The file already exists. Do you want to replace it?</translation>
    </message>
    <message>
        <source>%1 はほかの分割か結合が使用中です。</source>
        <translation>%1 is in use by another cut or join.</translation>
    </message>
    <message>
        <source>開いているﾌｧｲﾙが多すぎます。</source>
        <translation>Too many files are open.</translation>
    </message>
    <message>
        <source>指定されたﾌｧｲﾙは追加されたあとで変更されています。</source>
        <translation>The file has changed since it was added.</translation>
    </message>
    <message>
        <source>ｽﾚｯﾄﾞを開始できません。</source>
        <translation>A thread cannot be started.</translation>
    </message>
    <message>
        <source>ｵﾌﾟｼｮﾝ</source>
        <translation>Options</translation>
    </message>
    <message>
        <source>欠けているか壊れているﾌｧｲﾙがあります。復元用ﾃﾞｰﾀから復元してから結合しますか。
%1</source>
        <translation>Some pieces are missing or damaged. Rebuild them from the recovery data, then join?
%1</translation>
    </message>
    <message>
        <source>ﾌｧｲﾙを復元できませんでした。</source>
        <translation>The pieces cannot be rebuilt.</translation>
    </message>
    <message>
        <source>結合したﾌｧｲﾙがﾁｪｯｸｻﾑﾌｧｲﾙと一致しません。結合したﾌｧｲﾙはそのまま残してあります。

%1</source>
        <translation>The joined file does not match its checksum file. The joined file has been kept.

%1</translation>
    </message>
    <message>
        <source>結合したﾌｧｲﾙ: %1
ﾁｪｯｸｻﾑﾌｧｲﾙ: %2</source>
        <translation>Joined file: %1
Checksum file: %2</translation>
    </message>
    <message>
        <source>%1.000 も %1.001 も見つかりません。</source>
        <translation>Neither %1.000 nor %1.001 can be found.</translation>
    </message>
    <message>
        <source>分割したﾌｧｲﾙが欠けています。
%1</source>
        <translation>A piece is missing.
%1</translation>
    </message>
    <message>
        <source>%1 がありません (%2 まではあります)。</source>
        <translation>%1 is missing (the pieces up to %2 are there).</translation>
    </message>
    <message>
        <source>ﾌｫﾙﾀﾞ %1 を読み込めません。</source>
        <translation>The folder %1 cannot be read.</translation>
    </message>
    <message>
        <source>分割したﾌｧｲﾙが壊れています。結合したﾌｧｲﾙはそのまま残してあります。
%1</source>
        <translation>A piece is damaged. The joined file has been kept.
%1</translation>
    </message>
    <message>
        <source>ﾁｪｯｸｻﾑﾌｧｲﾙ: %1</source>
        <translation>Checksum file: %1</translation>
    </message>
    <message>
        <source>&quot;%1&quot;を分割中...</source>
        <translation>Cutting &quot;%1&quot;...</translation>
    </message>
    <message>
        <source>&quot;%1&quot;を結合中...</source>
        <translation>Joining &quot;%1&quot;...</translation>
    </message>
    <message>
        <source>ファイルを分割中</source>
        <translation>Cutting</translation>
    </message>
    <message>
        <source>ファイルを結合中</source>
        <translation>Joining</translation>
    </message>
    <message>
        <source>書き出すフォルダを指定してください</source>
        <translation>Choose the output folder</translation>
    </message>
    <message>
        <source>&quot;%1&quot;の分割: %2</source>
        <translation>Cut of &quot;%1&quot;: %2</translation>
    </message>
    <message>
        <source>&quot;%1&quot;の結合: %2</source>
        <translation>Join of &quot;%1&quot;: %2</translation>
    </message>
    <message>
        <source>完了しました</source>
        <translation>done</translation>
    </message>
    <message>
        <source>中止しました</source>
        <translation>cancelled</translation>
    </message>
    <message>
        <source>失敗しました</source>
        <translation>failed</translation>
    </message>
    <message>
        <source>ﾁｪｯｸｻﾑﾌｧｲﾙと一致しません</source>
        <translation>does not match its checksum file</translation>
    </message>
    <message>
        <source>分割するﾌｧｲﾙ</source>
        <translation>Files to cut</translation>
    </message>
    <message>
        <source>結合するﾌｧｲﾙ</source>
        <translation>Files to join</translation>
    </message>
    <message>
        <source>%1 / %2 ・ %3 ・ 残り %4</source>
        <translation>%1 / %2 · %3 · %4 left</translation>
    </message>
    <message>
        <source>復元用ﾃﾞｰﾀを仕上げ中...</source>
        <translation>Finishing the recovery data...</translation>
    </message>
    <message>
        <source>復元用ﾃﾞｰﾀでﾌｧｲﾙを検査中...</source>
        <translation>Checking the pieces against the recovery data...</translation>
    </message>
    <message>
        <source>復元用ﾃﾞｰﾀからﾌｧｲﾙを復元中...</source>
        <translation>Rebuilding pieces from the recovery data...</translation>
    </message>
    <message>
        <source>ﾁｪｯｸｻﾑﾌｧｲﾙに書き込めません。</source>
        <translation>The checksum file cannot be written.</translation>
    </message>
    <message>
        <source>復元用ﾃﾞｰﾀを書き込めません。</source>
        <translation>The recovery data cannot be written.</translation>
    </message>
    <message>
        <source>書き込み先は通常のﾌｧｲﾙではありません。</source>
        <translation>The file to write is not a regular file.</translation>
    </message>
    <message>
        <source>書き込み先は分割するﾌｧｲﾙです。</source>
        <translation>The file to write is the file being cut.</translation>
    </message>
    <message>
        <source>%1 はﾛｯｸ用のﾌｧｲﾙではありません。削除してからやり直してください。</source>
        <translation>%1 is not a lock file. Delete it and try again.</translation>
    </message>
    <message>
        <source>分割中に %1 が変更されました。</source>
        <translation>%1 changed while it was being cut.</translation>
    </message>
    <message>
        <source>分割中に %1 が短くなりました。</source>
        <translation>%1 became shorter while it was being cut.</translation>
    </message>
    <message>
        <source>分割中に %1 が変更されたため、復元用ﾃﾞｰﾀを書き込みませんでした。</source>
        <translation>%1 changed while the recovery data was computed, so none was written.</translation>
    </message>
    <message>
        <source>%1 に記録されたﾌｧｲﾙと実際のﾌｧｲﾙが違います。一度の分割でできたﾌｧｲﾙではないかもしれません。このまま結合しますか。</source>
        <translation>The pieces differ from those recorded in %1. They may not come from the same cut. Join them anyway?</translation>
    </message>
    <message>
        <source>%1 は前のﾌｧｲﾙと大きさが違います。一度の分割でできたﾌｧｲﾙではないかもしれません。このまま結合しますか。</source>
        <translation>%1 differs in size from the piece before it. The pieces may not come from the same cut. Join them anyway?</translation>
    </message>
    <message>
        <source>%1 は通常のﾌｧｲﾙではないため分割できません。</source>
        <translation>%1 is not a regular file and cannot be cut.</translation>
    </message>
    <message>
        <source>、</source>
        <translation>, </translation>
    </message>
    <message>
        <source>%1 の読み込み中に、予期しないファイルの終わりに達しました。</source>
        <translation>Unexpected end of file while reading %1.</translation>
    </message>
    <message>
        <source>%1 へのアクセス中に予期しないエラーが発生しました。</source>
        <translation>An unexpected error occurred while accessing %1.</translation>
    </message>
    <message>
        <source>空のﾄﾞｷｭﾒﾝﾄを作成できません。</source>
        <translation>An empty document cannot be created.</translation>
    </message>
    <message>
        <source>整数を入力してください。</source>
        <translation>Enter a whole number.</translation>
    </message>
    <message>
        <source>%1 から %2 までの整数を入力してください。</source>
        <translation>Enter a whole number from %1 to %2.</translation>
    </message>
    <message>
        <source>結合用ｽｸﾘﾌﾟﾄに書き込めません。</source>
        <translation>Cannot write the join script.</translation>
    </message>
    <message>
        <source>%1 のﾌｧｲﾙｼｽﾃﾑには分割ｻｲｽﾞの大きさのﾌｧｲﾙを書き込めません (FAT では 4 GB - 1 ﾊﾞｲﾄまで)。分割ｻｲｽﾞを小さくしてください。</source>
        <translation>The file system of %1 cannot hold a file of the cut size (FAT holds up to 4 GB - 1 byte). Choose a smaller cut size.</translation>
    </message>
    <message>
        <source>%1 はﾌｫﾙﾀﾞのため分割できません。中のﾌｧｲﾙを追加してください。</source>
        <translation>%1 is a folder and cannot be cut. Add the files in it instead.</translation>
    </message>
    <message>
        <source>ﾁｪｯｸｻﾑと一致しない分割したﾌｧｲﾙ: %1</source>
        <translation>Pieces that do not match their checksums: %1</translation>
    </message>
    <message>
        <source>%1 個の分割したﾌｧｲﾙを書き込みました (ﾛｸﾞﾌｧｲﾙなし)</source>
        <translation>%1 pieces written, no log file</translation>
    </message>
</context>
<context>
    <name>Menu</name>
    <message>
        <source>ﾌｧｲﾙ(&amp;F)</source>
        <translation>&amp;File</translation>
    </message>
    <message>
        <source>分割(&amp;C)	CTRL+C</source>
        <translation>&amp;Cut	Ctrl+C</translation>
    </message>
    <message>
        <source>ﾌｧｲﾙの追加(&amp;A)...	CTRL+A</source>
        <translation>&amp;Add Files...	Ctrl+A</translation>
    </message>
    <message>
        <source>ﾌｧｲﾙの削除(&amp;D)	CTRL+D</source>
        <translation>&amp;Remove Files	Ctrl+D</translation>
    </message>
    <message>
        <source>すべてのﾌｧｲﾙの削除(&amp;K)</source>
        <translation>Remove A&amp;ll Files</translation>
    </message>
    <message>
        <source>終了(&amp;X)</source>
        <translation>E&amp;xit</translation>
    </message>
    <message>
        <source>表示(&amp;V)</source>
        <translation>&amp;View</translation>
    </message>
    <message>
        <source>ﾂｰﾙ ﾊﾞｰ(&amp;T)</source>
        <translation>&amp;Toolbar</translation>
    </message>
    <message>
        <source>ｽﾃｰﾀｽ ﾊﾞｰ(&amp;S)</source>
        <translation>&amp;Status Bar</translation>
    </message>
    <message>
        <source>ﾂｰﾙ(&amp;T)</source>
        <translation>&amp;Tools</translation>
    </message>
    <message>
        <source>ｵﾌﾟｼｮﾝ(&amp;O)...</source>
        <translation>&amp;Options...</translation>
    </message>
    <message>
        <source>ﾍﾙﾌﾟ(&amp;H)</source>
        <translation>&amp;Help</translation>
    </message>
    <message>
        <source>ﾄﾋﾟｯｸの検索(&amp;H)</source>
        <translation>&amp;Help Topics</translation>
    </message>
    <message>
        <source>ﾊﾞｰｼﾞｮﾝ情報(&amp;A)...</source>
        <translation>&amp;About Kestrup...</translation>
    </message>
    <message>
        <source>結合(&amp;P)	CTRL+P</source>
        <translation>&amp;Join	Ctrl+P</translation>
    </message>
    <message>
        <source>新規作成(&amp;N)	CTRL+N</source>
        <translation>&amp;New	Ctrl+N</translation>
    </message>
    <message>
        <source>ﾛｸﾞﾌｧｲﾙを開く(&amp;O)...	CTRL+O</source>
        <translation>&amp;Open Log File...	Ctrl+O</translation>
    </message>
    <message>
        <source>ﾌｧｲﾙの追加(&amp;A)...	CTRL+SHIFT+A</source>
        <translation>&amp;Add Files...	Ctrl+Shift+A</translation>
    </message>
    <message>
        <source>名前の変更(&amp;R)	F2</source>
        <translation>Rena&amp;me	F2</translation>
    </message>
    <message>
        <source>ﾌｧｲﾙの削除(&amp;D)	CTRL+SHFT+D</source>
        <translation>&amp;Remove Files	Ctrl+Shift+D</translation>
    </message>
    <message>
        <source>ﾌｧｲﾙのｿｰﾄ(&amp;S)</source>
        <translation>&amp;Sort Files</translation>
    </message>
    <message>
        <source>追加(&amp;A)...	CTRL+SHIFT+A</source>
        <translation>&amp;Add...	Ctrl+Shift+A</translation>
    </message>
    <message>
        <source>削除(&amp;D)	CTRL+SHFT+D</source>
        <translation>&amp;Remove	Ctrl+Shift+D</translation>
    </message>
    <message>
        <source>ｿｰﾄ(&amp;S)</source>
        <translation>&amp;Sort</translation>
    </message>
</context>
<context>
    <name>Dialog</name>
    <message>
        <source>ﾊﾞｰｼﾞｮﾝ情報</source>
        <translation>About Kestrup</translation>
    </message>
    <message>
        <source>分割</source>
        <translation>Cut</translation>
    </message>
    <message>
        <source>結合</source>
        <translation>Join</translation>
    </message>
    <message>
        <source>出力するﾌｫﾙﾀﾞ(&amp;D)</source>
        <translation>Output fol&amp;der</translation>
    </message>
    <message>
        <source>切断するｻｲｽﾞ(&amp;S)</source>
        <translation>Piece &amp;size</translation>
    </message>
    <message>
        <source>分割したﾌｧｲﾙの拡張子(&amp;E)</source>
        <translation>Piece &amp;extension</translation>
    </message>
    <message>
        <source>000から始める(&amp;0)</source>
        <translation>Start at &amp;000</translation>
    </message>
    <message>
        <source>001から始める(&amp;1)</source>
        <translation>Start at 00&amp;1</translation>
    </message>
    <message>
        <source>ﾃｷｽﾄｶｯﾄﾓｰﾄﾞ(&amp;T)</source>
        <translation>&amp;Text cut mode</translation>
    </message>
    <message>
        <source>ﾛｸﾞﾌｧｲﾙを出力する(&amp;L)</source>
        <translation>Write a &amp;log file</translation>
    </message>
    <message>
        <source>選択されているﾌｧｲﾙのみ分割する(&amp;O)</source>
        <translation>Cut the selected files &amp;only</translation>
    </message>
    <message>
        <source>参照(&amp;B)</source>
        <translation>&amp;Browse...</translation>
    </message>
    <message>
        <source>ｷｬﾝｾﾙ</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>ﾛｸﾞﾌｧｲﾙに変更を保存する(&amp;S)</source>
        <translation>&amp;Save changes to the log file</translation>
    </message>
    <message>
        <source>詳細</source>
        <translation>Advanced</translation>
    </message>
    <message>
        <source>ﾁｪｯｸｻﾑﾌｧｲﾙを出力する(&amp;C)</source>
        <translation>Write a &amp;checksum file</translation>
    </message>
    <message>
        <source>復元用ﾃﾞｰﾀ(&amp;P)</source>
        <translation>Rec&amp;overy data</translation>
    </message>
    <message>
        <source>ﾛｸﾞﾌｧｲﾙの文字ｺｰﾄﾞ(&amp;E)</source>
        <translation>Log file &amp;encoding</translation>
    </message>
    <message>
        <source>CP932 - Windows用(&amp;W)</source>
        <translation>CP932 - for &amp;Windows</translation>
    </message>
    <message>
        <source>同時に書き出すﾌｧｲﾙ数(&amp;N)</source>
        <translation>&amp;Pieces written at once</translation>
    </message>
    <message>
        <source>0 で自動</source>
        <translation>0: automatic</translation>
    </message>
    <message>
        <source>ﾃﾞｨｽｸへの書き込みを待つ(&amp;D)</source>
        <translation>Wait for the &amp;disk</translation>
    </message>
    <message>
        <source>取り外せるﾃﾞｨｽｸのみ(&amp;R)</source>
        <translation>&amp;Removable disks only</translation>
    </message>
    <message>
        <source>常に(&amp;A)</source>
        <translation>&amp;Always</translation>
    </message>
    <message>
        <source>しない(&amp;V)</source>
        <translation>Ne&amp;ver</translation>
    </message>
    <message>
        <source>結合用ｽｸﾘﾌﾟﾄを出力する(&amp;J)</source>
        <translation>Write a &amp;join script</translation>
    </message>
</context>
<context>
    <name>Help</name>
    <message>
        <source>ファイルの分割</source>
        <translation>Cutting files</translation>
    </message>
    <message>
        <source>「分割」ページの一覧にあるファイルを、決まった大きさの断片に分けます。movie.avi は movie.000、movie.001 … という名前のファイルになります。</source>
        <translation>Cutting splits each file in the list of the Cut page into pieces of a fixed size. movie.avi becomes files named movie.000, movie.001 and so on.</translation>
    </message>
    <message>
        <source>手順</source>
        <translation>Steps</translation>
    </message>
    <message>
        <source>&lt;b&gt;ﾌｧｲﾙの追加&lt;/b&gt; ([Ctrl]+[A]) で分割するファイルを選ぶか、ファイル マネージャーから一覧へドロップします。</source>
        <translation>Choose the files to cut with &lt;b&gt;Add Files&lt;/b&gt; ([Ctrl]+[A]), or drop them on the list from a file manager.</translation>
    </message>
    <message>
        <source>必要なら &lt;a href=&quot;options.html&quot;&gt;オプション&lt;/a&gt; で断片の大きさと出力するフォルダを選びます。</source>
        <translation>If needed, choose the piece size and the output folder in &lt;a href=&quot;options.html&quot;&gt;Options&lt;/a&gt;.</translation>
    </message>
    <message>
        <source>&lt;b&gt;分割&lt;/b&gt; ([Ctrl]+[C]) を選ぶと分割が始まります。進行状況のダイアログの &lt;b&gt;ｷｬﾝｾﾙ&lt;/b&gt; でいつでも中止できます。</source>
        <translation>Choose &lt;b&gt;Cut&lt;/b&gt; ([Ctrl]+[C]) to start. &lt;b&gt;Cancel&lt;/b&gt; in the progress dialog stops the cut at any time.</translation>
    </message>
    <message>
        <source>ログ ファイル</source>
        <translation>Log file</translation>
    </message>
    <message>
        <source>分割が終わると、元のファイル名と断片の名前を記録したログ ファイル (拡張子 .kpl) が作られます。結合するときはこのログ ファイルを開きます。</source>
        <translation>When a cut is done, a log file (extension .kpl) records the name of the original file and of its pieces. Open this log file to join the pieces.</translation>
    </message>
    <message>
        <source>途中で聞かれること</source>
        <translation>Questions along the way</translation>
    </message>
    <message>
        <source>同じ名前のファイルがすでにあるときは、上書きしてよいかを聞きます。</source>
        <translation>When a file of the same name already exists, you are asked whether to replace it.</translation>
    </message>
    <message>
        <source>ディスクがいっぱいになったときは、ディスクを入れ替えて &lt;b&gt;再試行&lt;/b&gt; を押すと続きを書き込みます。</source>
        <translation>When the disk is full, insert another disk and press &lt;b&gt;Retry&lt;/b&gt; to write the rest.</translation>
    </message>
    <message>
        <source>一覧の操作</source>
        <translation>Working with the list</translation>
    </message>
    <message>
        <source>&lt;b&gt;ﾌｧｲﾙの削除&lt;/b&gt; ([Ctrl]+[D]) は選んだファイルを一覧から外します (ファイル自体は消しません)。&lt;b&gt;すべてのﾌｧｲﾙの削除&lt;/b&gt; は一覧を空にします。</source>
        <translation>&lt;b&gt;Remove Files&lt;/b&gt; ([Ctrl]+[D]) takes the selected files off the list (the files themselves are not deleted). &lt;b&gt;Remove All Files&lt;/b&gt; empties the list.</translation>
    </message>
    <message>
        <source>&lt;a href=&quot;index.html&quot;&gt;目次へ&lt;/a&gt;</source>
        <translation>&lt;a href=&quot;index.html&quot;&gt;Contents&lt;/a&gt;</translation>
    </message>
    <message>
        <source>Kestrup ヘルプ</source>
        <translation>Kestrup Help</translation>
    </message>
    <message>
        <source>Kestrup は大きなファイルをフロッピー ディスクなどに収まる大きさの断片に分割し、分割したファイルを元のファイルに結合するツールです。</source>
        <translation>Kestrup cuts large files into pieces small enough for a floppy disk or other media, and joins the pieces back into the original file.</translation>
    </message>
    <message>
        <source>目次</source>
        <translation>Contents</translation>
    </message>
    <message>
        <source>&lt;a href=&quot;cut.html&quot;&gt;ファイルの分割&lt;/a&gt;</source>
        <translation>&lt;a href=&quot;cut.html&quot;&gt;Cutting files&lt;/a&gt;</translation>
    </message>
    <message>
        <source>&lt;a href=&quot;join.html&quot;&gt;ファイルの結合&lt;/a&gt;</source>
        <translation>&lt;a href=&quot;join.html&quot;&gt;Joining files&lt;/a&gt;</translation>
    </message>
    <message>
        <source>&lt;a href=&quot;options.html&quot;&gt;オプション&lt;/a&gt;</source>
        <translation>&lt;a href=&quot;options.html&quot;&gt;Options&lt;/a&gt;</translation>
    </message>
    <message>
        <source>&lt;a href=&quot;window.html&quot;&gt;ウィンドウ、メニュー、キー操作&lt;/a&gt;</source>
        <translation>&lt;a href=&quot;window.html&quot;&gt;Window, menus and keys&lt;/a&gt;</translation>
    </message>
    <message>
        <source>はじめに</source>
        <translation>Getting started</translation>
    </message>
    <message>
        <source>ウィンドウには「分割」と「結合」の 2 つのページがあります。メニューとツール バーは表示しているページに合わせて切り替わります。</source>
        <translation>The window has two pages, Cut and Join. The menus and the toolbar change with the page shown.</translation>
    </message>
    <message>
        <source>ボタンやメニューの意味を知りたいときは、[Shift]+[F1] を押すかツール バーの &lt;b&gt;ﾍﾙﾌﾟ&lt;/b&gt; ボタンを押してから、知りたい項目をクリックしてください。</source>
        <translation>To learn what a button or a menu does, press [Shift]+[F1] or the &lt;b&gt;Help&lt;/b&gt; button on the toolbar, then click the item.</translation>
    </message>
    <message>
        <source>ファイルの結合</source>
        <translation>Joining files</translation>
    </message>
    <message>
        <source>「結合」ページの一覧には結合先のファイルと、その断片が順に並びます。&lt;b&gt;結合&lt;/b&gt; ([Ctrl]+[P]) で断片を順につなぎ、結合先のファイルを作ります。</source>
        <translation>The list of the Join page shows each file to join into, with its pieces in order. &lt;b&gt;Join&lt;/b&gt; ([Ctrl]+[P]) puts the pieces together in order and writes the file.</translation>
    </message>
    <message>
        <source>結合先の作り方</source>
        <translation>Making a file to join into</translation>
    </message>
    <message>
        <source>&lt;b&gt;ﾛｸﾞﾌｧｲﾙを開く&lt;/b&gt; ([Ctrl]+[O]): 分割したときに作られたログ ファイル (.kpl) を開きます。ログ ファイルは一覧へドロップしたり、コマンド ラインで指定したりしてもかまいません。</source>
        <translation>&lt;b&gt;Open Log File&lt;/b&gt; ([Ctrl]+[O]): opens the log file (.kpl) written by the cut. You can also drop a log file on the list or name it on the command line.</translation>
    </message>
    <message>
        <source>&lt;b&gt;新規作成&lt;/b&gt; ([Ctrl]+[N]): 空の結合先を作り、&lt;b&gt;ﾌｧｲﾙの追加&lt;/b&gt; ([Ctrl]+[Shift]+[A]) で断片を加えます。</source>
        <translation>&lt;b&gt;New&lt;/b&gt; ([Ctrl]+[N]): makes an empty file to join into; add its pieces with &lt;b&gt;Add Files&lt;/b&gt; ([Ctrl]+[Shift]+[A]).</translation>
    </message>
    <message>
        <source>結合先と断片の編集</source>
        <translation>Editing files and pieces</translation>
    </message>
    <message>
        <source>&lt;b&gt;名前の変更&lt;/b&gt; ([F2]): 選んだ結合先の名前を変えます。</source>
        <translation>&lt;b&gt;Rename&lt;/b&gt; ([F2]): renames the selected file to join into.</translation>
    </message>
    <message>
        <source>&lt;b&gt;ﾌｧｲﾙの削除&lt;/b&gt; ([Ctrl]+[Shift]+[D]): 選んだ結合先または断片を一覧から外します。</source>
        <translation>&lt;b&gt;Remove Files&lt;/b&gt; ([Ctrl]+[Shift]+[D]): takes the selected file or piece off the list.</translation>
    </message>
    <message>
        <source>&lt;b&gt;ﾌｧｲﾙのｿｰﾄ&lt;/b&gt;: 断片を名前の順に並べ替えます。ドラッグして順番を変えることもできます。</source>
        <translation>&lt;b&gt;Sort Files&lt;/b&gt;: sorts the pieces by name. You can also drag pieces to change their order.</translation>
    </message>
    <message>
        <source>断片が別のディスクにあるときは、ディスクを入れ替えて &lt;b&gt;再試行&lt;/b&gt; を押してください。</source>
        <translation>When a piece is on another disk, insert that disk and press &lt;b&gt;Retry&lt;/b&gt;.</translation>
    </message>
    <message>
        <source>ログ ファイルがないとき</source>
        <translation>Without a log file</translation>
    </message>
    <message>
        <source>番号の付いた断片 (movie.000、movie.003 など) を一覧の何もないところへドロップするか、&lt;b&gt;ﾛｸﾞﾌｧｲﾙを開く&lt;/b&gt; で選ぶと、同じフォルダにある同じ名前の断片が .000 (または .001) から番号順にそろった結合先になります。途中の番号が欠けているときは、欠けている断片を知らせます。結合先や断片の上にドロップした断片は、これまでどおりその場所に加わります。</source>
        <translation>Drop a numbered piece (movie.000, movie.003 and so on) on an empty part of the list, or choose it with &lt;b&gt;Open Log File&lt;/b&gt;: the pieces of the same name in its folder, numbered from .000 (or .001), become a file to join into. When a number is missing, you are told which piece is missing. A piece dropped on a file or a piece is added at that place, as before.</translation>
    </message>
    <message>
        <source>チェックサム</source>
        <translation>Checksums</translation>
    </message>
    <message>
        <source>ログ ファイルの隣にチェックサム ファイル (movie.sha256) がある結合先には、一覧で [SHA-256] の印が付きます。結合し終えると、結合したファイルをチェックサム ファイルと照合し、一致しないときは二つのファイルの名前を知らせます。結合したファイルはそのまま残ります。</source>
        <translation>A file to join into whose log file has a checksum file (movie.sha256) beside it is marked [SHA-256] in the list. After the join, the joined file is checked against the checksum file; when they do not match, you are told the names of both files. The joined file is kept.</translation>
    </message>
    <message>
        <source>結合中のダイアログには、結合したバイト数と全体、速さ、残り時間が表示されます。</source>
        <translation>While joining, the dialog shows the bytes joined and the total, the speed and the time left.</translation>
    </message>
    <message>
        <source>オプション</source>
        <translation>Options</translation>
    </message>
    <message>
        <source>&lt;b&gt;ﾂｰﾙ&lt;/b&gt; メニューの &lt;b&gt;ｵﾌﾟｼｮﾝ&lt;/b&gt; で設定を変えます。設定はプログラムを終了するときに保存されます。</source>
        <translation>Change the settings with &lt;b&gt;Options&lt;/b&gt; in the &lt;b&gt;Tools&lt;/b&gt; menu. The settings are saved when the program exits.</translation>
    </message>
    <message>
        <source>「分割」ページ</source>
        <translation>Cut page</translation>
    </message>
    <message>
        <source>&lt;b&gt;出力するﾌｫﾙﾀﾞ&lt;/b&gt;: 断片とログ ファイルを書き出すフォルダです。空のときは元のファイルと同じフォルダに書き出します。</source>
        <translation>&lt;b&gt;Output folder&lt;/b&gt;: the folder the pieces and the log file are written to. When empty, they are written to the folder of the original file.</translation>
    </message>
    <message>
        <source>&lt;b&gt;切断するｻｲｽﾞ&lt;/b&gt;: 640KB、720KB、1.2MB、1.44MB のフロッピー ディスクの大きさ、またはバイト数で指定する Free のいずれかです。</source>
        <translation>&lt;b&gt;Piece size&lt;/b&gt;: one of the floppy disk sizes 640KB, 720KB, 1.2MB and 1.44MB, or Free, a size in bytes.</translation>
    </message>
    <message>
        <source>&lt;b&gt;分割したﾌｧｲﾙの拡張子&lt;/b&gt;: 最初の断片を .000 にするか .001 にするかを選びます。</source>
        <translation>&lt;b&gt;Piece extension&lt;/b&gt;: whether the first piece is .000 or .001.</translation>
    </message>
    <message>
        <source>&lt;b&gt;ﾃｷｽﾄｶｯﾄﾓｰﾄﾞ&lt;/b&gt;: 断片を行の終わりで区切ります。</source>
        <translation>&lt;b&gt;Text cut mode&lt;/b&gt;: ends each piece at the end of a line.</translation>
    </message>
    <message>
        <source>&lt;b&gt;ﾛｸﾞﾌｧｲﾙを出力する&lt;/b&gt;: 分割のたびにログ ファイルを作ります。</source>
        <translation>&lt;b&gt;Write a log file&lt;/b&gt;: writes a log file with every cut.</translation>
    </message>
    <message>
        <source>&lt;b&gt;選択されているﾌｧｲﾙのみ分割する&lt;/b&gt;: 一覧で選んだファイルだけを分割します。</source>
        <translation>&lt;b&gt;Cut the selected files only&lt;/b&gt;: cuts only the files selected in the list.</translation>
    </message>
    <message>
        <source>「結合」ページ</source>
        <translation>Join page</translation>
    </message>
    <message>
        <source>&lt;b&gt;出力するﾌｫﾙﾀﾞ&lt;/b&gt;: 結合したファイルを書き出すフォルダです。空のときはログ ファイルと同じフォルダに書き出します。</source>
        <translation>&lt;b&gt;Output folder&lt;/b&gt;: the folder the joined file is written to. When empty, it is written to the folder of the log file.</translation>
    </message>
    <message>
        <source>&lt;b&gt;ﾛｸﾞﾌｧｲﾙに変更を保存する&lt;/b&gt;: 結合先を一覧から外すときに、変更をログ ファイルへ書き戻します。</source>
        <translation>&lt;b&gt;Save changes to the log file&lt;/b&gt;: writes your changes back to the log file when a file to join into is taken off the list.</translation>
    </message>
    <message>
        <source>「詳細」ページ</source>
        <translation>Advanced page</translation>
    </message>
    <message>
        <source>&lt;b&gt;ﾁｪｯｸｻﾑﾌｧｲﾙを出力する&lt;/b&gt;: 分割のたびに、ログ ファイルの隣にチェックサム ファイル (拡張子 .sha256、sha256sum の形式) を書き出します。各断片と元のファイル全体の SHA-256 が入ります。</source>
        <translation>&lt;b&gt;Write a checksum file&lt;/b&gt;: with every cut, writes a checksum file (extension .sha256, in the format of sha256sum) beside the log file. It holds the SHA-256 of each piece and of the whole original file.</translation>
    </message>
    <message>
        <source>&lt;b&gt;ﾛｸﾞﾌｧｲﾙの文字ｺｰﾄﾞ&lt;/b&gt;: ログ ファイルにファイル名を書く文字コードです。ふつうは UTF-8 です。ログ ファイルを Windows で使うときは CP932 を選びます (CP932 で書けない名前のファイルは分割できません)。</source>
        <translation>&lt;b&gt;Log file encoding&lt;/b&gt;: the encoding of the file names in the log file, usually UTF-8. Choose CP932 to use the log file on Windows (a file whose name CP932 cannot write cannot be cut then).</translation>
    </message>
    <message>
        <source>&lt;b&gt;ﾃﾞｨｽｸへの書き込みを待つ&lt;/b&gt;: 分割や結合の終わりに、書いた内容がディスクに届くまで待つかどうかです。「取り外せるﾃﾞｨｽｸのみ」(ふつう) では、USB メモリーや SD カードのように取り外せるディスクのときだけ待ちます。待ち終わって進行状況のダイアログが閉じたら、ディスクを取り外してかまいません。ほかのディスクではシステムに任せるので速く終わります。「常に」はどのディスクでも待ち、「しない」はどのディスクでも待ちません。ディスクがいっぱいのときなど、ディスクの交換を尋ねる前には、どの設定でも書いた内容をディスクに届けます。</source>
        <translation>&lt;b&gt;Wait for the disk&lt;/b&gt;: whether a cut or a join waits at its end until what it wrote has reached the disk. With &quot;Removable disks only&quot; (the usual choice) it waits only on disks that can be removed, such as USB sticks and SD cards; once the progress dialog has closed, the disk may be removed. Other disks are left to the system, which is faster. &quot;Always&quot; waits on every disk, &quot;Never&quot; on none. Before asking for another disk, when the disk is full for example, what was written is brought to the disk whatever the setting.</translation>
    </message>
    <message>
        <source>&lt;b&gt;同時に書き出すﾌｧｲﾙ数&lt;/b&gt;: 分割で一度に書き出す断片の数です。0 のときはプロセッサーの数から決めます。1 にすると断片を一つずつ書き出します。</source>
        <translation>&lt;b&gt;Pieces written at once&lt;/b&gt;: how many pieces a cut writes at the same time. 0 chooses from the number of processors; 1 writes the pieces one by one.</translation>
    </message>
    <message>
        <source>ウィンドウ、メニュー、キー操作</source>
        <translation>Window, menus and keys</translation>
    </message>
    <message>
        <source>ツール バーとステータス バー</source>
        <translation>Toolbar and status bar</translation>
    </message>
    <message>
        <source>&lt;b&gt;表示&lt;/b&gt; メニューの &lt;b&gt;ﾂｰﾙ ﾊﾞｰ&lt;/b&gt; と &lt;b&gt;ｽﾃｰﾀｽ ﾊﾞｰ&lt;/b&gt; で表示と非表示を切り替えます。ページを切り替えても、ツール バーの表示の状態は引き継がれます。ウィンドウの位置とバーの状態は終了するときに保存されます。</source>
        <translation>&lt;b&gt;Toolbar&lt;/b&gt; and &lt;b&gt;Status Bar&lt;/b&gt; in the &lt;b&gt;View&lt;/b&gt; menu show and hide the bars. The toolbar stays shown or hidden when you switch pages. The window&apos;s position and the bars are saved when the program exits.</translation>
    </message>
    <message>
        <source>ステータス バーの右側には、キーボードのロックがかかっているときに ｶﾅ、CAP、NUM、SCRL が表示されます。</source>
        <translation>The right of the status bar shows KANA, CAP, NUM and SCRL while that lock of the keyboard is on.</translation>
    </message>
    <message>
        <source>キー操作</source>
        <translation>Keys</translation>
    </message>
    <message>
        <source>キー</source>
        <translation>Key</translation>
    </message>
    <message>
        <source>コマンド</source>
        <translation>Command</translation>
    </message>
    <message>
        <source>分割</source>
        <translation>Cut</translation>
    </message>
    <message>
        <source>分割するﾌｧｲﾙの追加</source>
        <translation>Add files to cut</translation>
    </message>
    <message>
        <source>分割するﾌｧｲﾙの削除</source>
        <translation>Remove files to cut</translation>
    </message>
    <message>
        <source>結合</source>
        <translation>Join</translation>
    </message>
    <message>
        <source>新しい結合先の作成</source>
        <translation>New file to join into</translation>
    </message>
    <message>
        <source>ﾛｸﾞﾌｧｲﾙを開く</source>
        <translation>Open log file</translation>
    </message>
    <message>
        <source>結合するﾌｧｲﾙの追加</source>
        <translation>Add pieces to join</translation>
    </message>
    <message>
        <source>結合するﾌｧｲﾙの削除</source>
        <translation>Remove files to join</translation>
    </message>
    <message>
        <source>名前の変更</source>
        <translation>Rename</translation>
    </message>
    <message>
        <source>いま表示しているページのヘルプ</source>
        <translation>Help for the page shown</translation>
    </message>
    <message>
        <source>クリックしたボタン、メニュー、ウィンドウのヘルプ</source>
        <translation>Help for the button, menu or window clicked</translation>
    </message>
    <message>
        <source>Ctrl+C はこのプログラムでは「分割」で、クリップボードへのコピーではありません。表示していないページのキーは何もしません。</source>
        <translation>In this program Ctrl+C is Cut, not a copy to the clipboard. The keys of the page not shown do nothing.</translation>
    </message>
</context>
<context>
    <name>CMessageBox</name>
    <message>
        <source>ｷｬﾝｾﾙ</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>中止(&amp;A)</source>
        <translation>&amp;Abort</translation>
    </message>
    <message>
        <source>再試行(&amp;R)</source>
        <translation>&amp;Retry</translation>
    </message>
    <message>
        <source>無視(&amp;I)</source>
        <translation>&amp;Ignore</translation>
    </message>
    <message>
        <source>はい(&amp;Y)</source>
        <translation>&amp;Yes</translation>
    </message>
    <message>
        <source>いいえ(&amp;N)</source>
        <translation>&amp;No</translation>
    </message>
    <message>
        <source>復元(&amp;R)</source>
        <translation>&amp;Rebuild</translation>
    </message>
    <message>
        <source>そのまま結合(&amp;J)</source>
        <translation>&amp;Join Anyway</translation>
    </message>
</context>
<context>
    <name>CPropertySheet</name>
    <message>
        <source>ｷｬﾝｾﾙ</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>CKestrupDoc</name>
    <message>
        <source>全てのﾌｧｲﾙ(*.*)</source>
        <translation>All Files (*.*)</translation>
    </message>
    <message>
        <source>Kestrup ﾛｸﾞﾌｧｲﾙ・分割したﾌｧｲﾙ(*.kpl;*.000)</source>
        <translation>Kestrup Log Files and Pieces (*.kpl;*.000)</translation>
    </message>
</context>
<context>
    <name>CKestrupSheet</name>
    <message>
        <source>・</source>
        <translation> / </translation>
    </message>
</context>
</TS>
