#!/usr/bin/env bash
# Fills fuzz/corpus/<target>/ with small seeds cut from the simulator's pages: every service's
# answer for a few names, as the program receives it (raw bytes in the service's charset).
# Usage: fuzz/seed-corpus.sh [path/to/quorvel-sim]   (default build/tools/sim/quorvel-sim)
set -euo pipefail
cd "$(dirname "$0")/.."
sim=${1:-build/tools/sim/quorvel-sim}
out=fuzz/corpus
port=$((20000 + RANDOM % 20000))

"$sim" --port "$port" --date 2011-8-19 >/dev/null &
simpid=$!
trap 'kill "$simpid" 2>/dev/null || true' EXIT
for _ in $(seq 50); do
    curl -s -o /dev/null "http://127.0.0.1:$port/quorvel/dediro.txt" && break
    sleep 0.1
done

base="http://127.0.0.1:$port"
# A short read closes the pipe early; that is no failure here.
get() { curl -s --max-time 10 "$base$1" || true; }
put() { mkdir -p "$out/$1"; cat >"$out/$1/$2"; }

# Deletion files: the first byte of a deletion-file seed picks the panel's choices.
file=$(mktemp)
get /download/registar_list/1todayDel.txt | head -c 3000 >"$file"
for choice in 5 13 21; do
    { printf "\\x$(printf %02x $choice)"; cat "$file"; } | put deletionfile_fuzzer "file-$choice"
done
{ printf '\x05'; get '/download/registar_list/2todayDel.txt?crlf=1' | head -c 3000; } \
    | put deletionfile_fuzzer file-crlf
names=$(iconv -f gb18030 -t utf-8 <"$file" | grep -E '^\[?[a-z0-9-]+\.(com\.)?cn\]?$' | tr -d '[]' | head -n 4)
rm -f "$file"

query='so=%CB%D1+%CB%F7&keysite=1&nokeyword=&delclass=allclass&orderby=1&deldate=2011-8-19&maxlen=9&letter=1&figure=1'
get "/backorder/backorderes.asp?$query&ext=com" | put backorderrows_fuzzer page-1
get "/backorder/backorderes.asp?$query&ext=net&Apage=2" | put backorderrows_fuzzer page-2

for name in $names unknown-name.cn; do
    get "/s?wd=site%3A$name" | put yinqin_baiducount_fuzzer "site-$name"
    get "/s?wd=domain%3A$name" | put yinqin_baiducount_fuzzer "domain-$name"
    get "/search?bwm=i&p=$name" | put yinqin_yahoocount_fuzzer "$name"
    get "/data/?cli=10&dat=snba&ver=7.0&url=$name" | put yinqin_alexarank_fuzzer "$name"
    get "/cgi-bin/check.cgi?area_domain=$name" | put yinqin_registration_fuzzer "$name"
    get "/s?q=$name" | put yinqin_filingnumber_fuzzer "$name"
    get "/s?wd=${name%%.*}" | put yinqin_relatedword_fuzzer "$name"
    get "/DomainDel/?wd=$name" | put lookup_fuzzer "$name"
    printf '%s' "$name" | put pagerank_fuzzer "$name"
done
get /DomainDel/ | put lookup_fuzzer form
mkdir -p "$out/htmldocument_fuzzer"
cp "$out"/lookup_fuzzer/* "$out/htmldocument_fuzzer/"

printf '%s\r\n' $names woaini.cn zhongguo.com 8888.cn | put pingyin_fuzzer lines
printf '%s\r\n' $names '中国人.cn' ' spaced.cn ' | put importtext_fuzzer lines
printf 'www.abc.com:8080/' | put pagerank_fuzzer port
printf '100\0000012abc' | put cellnumber_fuzzer greater
printf ' 2.5e-1 \000 1 2 ' | put cellnumber_fuzzer exponent
printf '1e3\000无' | put cellnumber_fuzzer none
for i in 0 1; do
    { printf "\\x0$i"; get "/s?q=$(echo $names | cut -d' ' -f1)"; } | put charset_fuzzer "gb-$i"
done
{ printf '\x01'; get "/search?bwm=i&p=$(echo $names | cut -d' ' -f1)"; } | put charset_fuzzer utf8
du -sh "$out"
