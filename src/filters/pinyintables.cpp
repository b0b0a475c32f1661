/*
 * Builds the pinyin screen's fixed tables once and keeps them for the whole program. The
 * letter-group tables come from comma-separated literal texts through `LetterGroups::fromText`.
 * The doubled letters are generated, and the banned characters are kept as a plain string. The
 * constructor is private, so `instance()` is the only way to reach the tables. Callers read the
 * public const fields directly, and `containsBannedChar` is the one check done here.
 */
#include "pinyintables.h"

namespace {

// The literal texts of the tables, each exactly as the screen has always used it: their
// oddities (a doubled "kj", "th" and "wi" among the pairs, "nuu" among the syllables, no "en"
// to start a name) decide which names pass, so they stay.
constexpr char16_t StartPairsText[]
    = u"ai,ao,an,ba,be,bi,bo,bu,ca,ce,ch,ci,co,cu,da,de,di,do,du,er,fa,fe,fo,fu,ga,ge,gi,go,"
      u"gu,ha,he,ho,hu,ji,ju,ka,ke,ko,ku,la,li,lo,lu,ma,me,mi,mo,mu,na,ne,ni,no,nu,ou,pa,pe,"
      u"pi,po,pu,qi,qo,qu,re,ri,ro,ru,sa,se,sh,si,so,su,ta,te,th,ti,to,tu,wa,we,wi,wo,wu,xi,"
      u"xu,ya,ye,yi,yo,yu,za,ze,zh,zi,zo,zu";

// Each entry in this table is a single letter, unlike the two-letter pairs above.
constexpr char16_t BadEndingsText[] = u"b,c,d,f,h,j,k,l,m,p,q,r,s,t,w,x,y,z";

constexpr char16_t BadClustersText[]
    = u"ml,mk,kj,mf,mb,mc,md,mh,mg,mn,mp,mq,mr,ms,mt,mw,mx,my,mz,pm,pl,pk,pj,pf,pb,pc,pd,ph,"
      u"pg,pn,pq,pr,ps,pt,pw,px,py,pz,qp,qm,ql,qk,qj,qf,qb,qc,qd,qh,qg,qn,qr,qs,qt,qw,qx,qy,"
      u"qz,rq,rp,rl,rm,rk,rj,rf,rb,rc,rd,rh,rg,rn,rs,rt,rw,rx,ry,rz,tr,tq,tp,tl,tm,tk,tj,tf,"
      u"tb,tc,td,th,tg,tn,ts,tw,tx,ty,tz,wt,wr,wq,wp,wl,wm,wk,wj,wf,wb,wc,wd,wh,wg,wn,ws,wx,"
      u"wi,wy,wz,"
      u"com,bc,bd,bf,bg,bh,bj,bk,bl,bm,bn,bp,bq,br,bt,bs,bw,bx,by,bz,fw,ft,fr,fq,fp,fl,fm,fk,"
      u"fj,fb,fc,fd,fh,fg,fn,fs,fx,fy,fz,hf,hb,hc,hd,hg,hj,hk,hl,hm,hn,hp,hq,hr,hs,ht,hw,hx,"
      u"hy,hz,jf,jb,jc,jd,jh,jg,jk,jl,jm,jn,jp,jq,jr,js,jt,jw,jx,jy,jz,kj,kf,kb,kc,kd,kh,kg,"
      u"kl,km,kn,kp,kq,kr,ks,kt,kw,kx,ky,kz,lk,lj,lf,lb,lc,ld,lh,lg,lm,ln,lp,lq,lr,ls,lt,lw,"
      u"lx,ly,lz,"
      u"xw,xt,xr,xq,xp,xl,xm,xk,xj,xf,xb,xc,dl,dk,dj,df,db,dc,dm,dh,dg,dn,dp,dq,dr,ds,dt,dw,"
      u"dx,dy,dz,xd,xh,xg,xn,xs,xy,xz,yw,yt,yr,yq,yp,yl,ym,yk,yj,yf,yb,yc,yd,yh,yg,yn,ys,yx,"
      u"yz,zw,zt,zr,zq,zp,zl,zm,zk,zj,zf,zb,zc,zd,zg,zn,zs,zx,zy,cw,ct,ci,cr,cq,cp,cl,cm,ck,"
      u"cj,cf,cb,cc,cd,cg,cn,cs,cx,cy,sr,sq,sp,sl,sm,sk,sj,sf,sb,sc,sd,sg,sn,st,sw,sx,sy,sz";

// The syllables run from two letters (such as "ai" or "ka") to six (such as "chuang" or "zhuang").
// The text is grouped in blocks rather than in alphabetical order across the whole.
constexpr char16_t SyllablesText[]
    = u"ka,kai,kan,kang,kao,ke,ken,keng,kong,kou,ku,kua,kuai,kuan,kuang,kui,kun,kuo,la,lai,"
      u"lan,lang,lao,le,lei,leng,li,lia,lian,liang,liao,lie,lin,ling,liu,long,lou,lu,luan,lun,"
      u"luo,ma,mai,man,mang,mao,me,mei,men,meng,mi,mian,miao,mie,min,ming,miu,mo,mou,mu,na,"
      u"nai,nan,nang,nao,ne,nei,nen,neng,ni,nian,niang,niao,nie,nin,ning,niu,nong,nu,nuu,nuan,"
      u"nuue,nuo,pa,pai,pan,pang,pao,pei,pen,peng,pi,pian,piao,pie,pin,ping,po,pou,pu,qi,qia,"
      u"qian,qiang,qiao,qie,qin,qing,qiong,qiu,qu,quan,que,qun,"
      u"fa,fan,fang,fei,fen,feng,fou,fu,ga,gai,gan,gang,gao,ge,gei,gen,geng,gong,gou,gu,gua,"
      u"guai,guan,guang,gui,gun,guo,ha,hai,han,hang,hao,he,hei,hen,heng,hong,hou,hu,hua,huai,"
      u"huan,huang,hui,hun,huo,ji,jia,jian,jiang,jiao,jie,jin,jing,jiong,jiu,ju,juan,jue,jun,"
      u"ran,rang,rao,re,ren,reng,ri,rong,rou,ru,ruan,rui,run,ruo,sa,sai,san,sang,sao,se,sen,"
      u"seng,sha,shai,shan,shang,shao,she,shei,shen,sheng,shi,shou,shu,shua,shuai,shuan,"
      u"shuang,shui,shun,shuo,si,song,sou,su,suan,sui,sun,suo,ta,tai,tan,tang,tao,te,teng,ti,"
      u"tian,tiao,tie,ting,tong,tou,tu,tuan,tui,tun,tuo,wa,wai,wan,wang,wei,wen,weng,wo,wu,xi,"
      u"xia,"
      u"ai,an,ang,ao,ba,bai,ban,bang,bao,bei,ben,beng,bi,bian,biao,bie,bin,bing,bo,bu,ca,cai,"
      u"can,cang,cao,ce,cen,ceng,cha,chai,chan,chang,chao,che,chen,cheng,chi,chong,chou,chu,"
      u"chuai,chuan,chuang,chui,chun,chuo,ci,cong,cou,cu,cuan,cui,cun,cuo,da,dai,dan,dang,dao,"
      u"de,dei,deng,di,dian,diao,die,ding,diu,dong,dou,du,duan,dui,dun,duo,en,er,xian,xiang,"
      u"xiao,xie,xin,xing,xiong,xiu,xu,xuan,xue,xun,ya,yai,yan,yang,yao,ye,yi,yin,ying,yong,"
      u"you,yu,yuan,yue,yun,za,zai,zan,zang,zao,ze,zei,zen,zeng,zha,zhai,zhan,zhang,zhao,zhe,"
      u"zhei,zhen,zheng,zhi,zhong,zhou,zhu,zhua,zhuai,zhuan,zhuang,zhui,zhun,zhuo,zi,zong,zou,"
      u"zu,zuan,zui,zun,zuo";

// This makes 26 entries in alphabetical order, from "aa" to "zz". Counting with a `char16_t` works
// because 'a' to 'z' are consecutive UTF-16 code units, and `QString(2, c)` repeats the letter
// twice.
QStringList doubledLetters()
{
    QStringList entries;
    for (char16_t c = u'a'; c <= u'z'; ++c)
        entries.append(QString(2, QChar(c)));
    return entries;
}

} // namespace

// Every field is const, so this initialiser list is the only place they are set. They are built in
// their order of declaration in the header.
PinyinTables::PinyinTables()
    : DoubledLetters(doubledLetters())
    , BannedChars(QStringLiteral("0123456789v-"))
    , StartPairs(LetterGroups::fromText(StartPairsText))
    , BadEndings(LetterGroups::fromText(BadEndingsText))
    , BadClusters(LetterGroups::fromText(BadClustersText))
    , Syllables(LetterGroups::fromText(SyllablesText))
{ }

const PinyinTables &PinyinTables::instance()
{
    // A function-local static is built on the first call, with thread-safe initialisation, and
    // lives until the program ends. Every caller gets the same object.
    static const PinyinTables tables;
    return tables;
}

// Scans one character at a time and stops at the first banned one. Empty text gives false. For
// example, "lv-a" returns true at 'v'. `QString::contains(QChar)` is case-sensitive by default, so
// "V" is not banned.
bool PinyinTables::containsBannedChar(QStringView text) const
{
    for (QChar c : text) {
        if (BannedChars.contains(c))
            return true;
    }
    return false;
}
